/*
 * Implements the document view: its link to a document, screen painting, the print and preview
 * pipeline, and command routing. SetDocument never assigns m_pDocument itself; the link is made
 * and broken through the document's AddView and RemoveView, and the destructor breaks it too.
 * Print, direct print and preview each build a CPrintInfo, let OnPreparePrinting cancel, and draw
 * the page range through PrintPages. Two process-wide hooks can replace the print dialog and the
 * preview dialog's exec.
 */
#include "framework/CView.h"

#include <algorithm>

#include <QPaintEvent>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "framework/AfxMessageBox.h"
#include "framework/AfxStrings.h"
#include "framework/CDocument.h"
#include "framework/CFrameWnd.h"
#include "framework/CPrintInfo.h"
#include "framework/WindowId.h"
#include "framework/PlatformIds.h"

namespace {

// Function-local static, made on first use and shared by every view; while it is empty,
// DoPreparePrinting shows the real print dialog.
CView::PrintDialogHook& PrintHook()
{
    static CView::PrintDialogHook hook;
    return hook;
}

CView::PrintPreviewHook& PreviewHook()
{
    static CView::PrintPreviewHook hook;
    return hook;
}

} // namespace

CView::CView(QWidget* parent) : QWidget(parent) {}

CView::~CView()
{
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

void CView::SetDocument(CDocument* pDoc)
{
    if (pDoc == m_pDocument)
        return;
    if (m_pDocument)
        m_pDocument->RemoveView(this);
    if (pDoc)
        pDoc->AddView(this);
}

CFrameWnd* CView::GetParentFrame() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* frame = qobject_cast<CFrameWnd*>(w))
            return frame;
    }
    return nullptr;
}

UINT CView::GetDlgCtrlID() const
{
    return GetWindowId(this);
}

void CView::SetDlgCtrlID(UINT id)
{
    SetWindowId(this, id);
}

void CView::OnInitialUpdate()
{
    OnUpdate(nullptr, 0, QVariant());
}

void CView::OnUpdate(CView*, LPARAM, const QVariant&)
{
    update();
}

void CView::OnDraw(QPainter*) {}

// Example: with a maximum of 0xFFFF, page 1 continues and page 2 stops the PrintPages loop; with a
// maximum of 3, every page in range continues.
void CView::OnPrepareDC(QPainter*, CPrintInfo* pInfo)
{
    // Without a known page count only the first page is printed.
    if (pInfo)
        pInfo->m_bContinuePrinting = pInfo->GetMaxPage() != 0xFFFF || pInfo->m_nCurPage == 1;
}

void CView::OnActivateView(bool, CView*, CView*) {}

bool CView::OnPreparePrinting(CPrintInfo*)
{
    return true;
}

void CView::OnBeginPrinting(QPainter*, CPrintInfo*) {}

void CView::OnPrint(QPainter* pPainter, CPrintInfo*)
{
    OnDraw(pPainter);
}

void CView::OnEndPrinting(QPainter*, CPrintInfo*) {}

// An installed hook replaces the dialog entirely and its answer is returned; the real dialog is
// limited to the info's page bounds.
bool CView::DoPreparePrinting(CPrintInfo* pInfo)
{
    if (pInfo->m_bPreview || pInfo->m_bDirect)
        return true;
    QPrinter& printer = *pInfo->GetPrinter();
    if (PrintHook())
        return PrintHook()(printer, *pInfo);
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(static_cast<int>(pInfo->GetMinPage()), static_cast<int>(pInfo->GetMaxPage()));
    return dialog.exec() == QDialog::Accepted;
}

CView::PrintDialogHook CView::SetPrintDialogHook(PrintDialogHook hook)
{
    PrintDialogHook previous = std::move(PrintHook());
    PrintHook() = std::move(hook);
    return previous;
}

CView::PrintPreviewHook CView::SetPrintPreviewHook(PrintPreviewHook hook)
{
    PrintPreviewHook previous = std::move(PreviewHook());
    PreviewHook() = std::move(hook);
    return previous;
}

void CView::OnFilePrint()
{
    CPrintInfo info;
    PrintWith(info);
}

void CView::OnFilePrintDirect()
{
    CPrintInfo info;
    info.m_bDirect = true;
    PrintWith(info);
}

void CView::PrintWith(CPrintInfo& info)
{
    if (!OnPreparePrinting(&info))
        return;
    QPrinter& printer = *info.GetPrinter();
    printer.setDocName(m_pDocument ? m_pDocument->GetTitle() : QString());
    PrintPages(printer, info, true);
}

// reportStartFailure is false from the preview, where a painter that cannot start shows no message
// box.
bool CView::PrintPages(QPrinter& printer, CPrintInfo& info, bool reportStartFailure)
{
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (reportStartFailure)
            AfxMessageBox(AfxStrings::kFailedToStartPrint);
        return false;
    }
    OnBeginPrinting(&painter, &info);

    // Keep the range inside the document's pages.
    UINT first =
        std::clamp(info.GetFromPage(), info.GetMinPage(), std::max(info.GetMinPage(), info.GetMaxPage()));
    // Example: min 1, max 3, from 0, to 9 gives pages 1 to 3; the inner max keeps the upper bound
    // from falling below the lower one, which std::clamp does not allow.
    UINT last =
        std::clamp(info.GetToPage(), info.GetMinPage(), std::max(info.GetMinPage(), info.GetMaxPage()));

    bool error = false;
    bool firstPage = true;
    // OnPrepareDC runs twice per page: first to decide whether the page exists before a new sheet
    // is started, so no blank trailing sheet appears, then again after the sheet is started.
    for (info.m_nCurPage = first; info.m_nCurPage <= last; ++info.m_nCurPage) {
        OnPrepareDC(&painter, &info);
        if (!info.m_bContinuePrinting)
            break;
        info.m_rectDraw = CRect(0, 0, printer.width(), printer.height());
        if (!firstPage && !printer.newPage()) {
            error = true;
            break;
        }
        firstPage = false;
        OnPrepareDC(&painter, &info);
        painter.save();
        OnPrint(&painter, &info);
        painter.restore();
    }
    if (error)
        printer.abort();
    painter.end();
    OnEndPrinting(&painter, &info);
    return !error;
}

// The paintRequested lambda refers to the local info, which outlives it, because the connection
// ends when the dialog is destroyed at the end of this function.
void CView::OnFilePrintPreview()
{
    CPrintInfo info;
    info.m_bPreview = true;
    if (!OnPreparePrinting(&info))
        return;
    QPrinter& printer = *info.GetPrinter();
    printer.setDocName(m_pDocument ? m_pDocument->GetTitle() : QString());
    QPrintPreviewDialog dialog(&printer, this);
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this, &info](QPrinter* target) {
        // Each paint request points info at the preview's printer and redraws the whole range.
        info.SetPrinter(target);
        PrintPages(*target, info, false);
    });
    if (PreviewHook())
        PreviewHook()(dialog);
    else
        dialog.exec();
}

bool CView::OnCmdMsg(UINT nID, CCmdUI* pCmdUI)
{
    if (DispatchOwnCmdMsg(nID, pCmdUI))
        return true;
    return m_pDocument && m_pDocument->OnCmdMsg(nID, pCmdUI);
}

void CView::EnableStandardPrintCommands()
{
    AddCommand(ID_FILE_PRINT, [this] { OnFilePrint(); });
    AddCommand(ID_FILE_PRINT_DIRECT, [this] { OnFilePrintDirect(); });
    AddCommand(ID_FILE_PRINT_PREVIEW, [this] { OnFilePrintPreview(); });
}

// Passing no print info makes the default OnPrepareDC do nothing on screen.
void CView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    OnPrepareDC(&painter, nullptr);
    OnDraw(&painter);
}
