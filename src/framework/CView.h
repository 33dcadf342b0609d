#pragma once

#include <functional>

#include <QPainter>
#include <QVariant>
#include <QWidget>

#include "framework/CCmdTarget.h"
#include "framework/WinTypes.h"

class CDocument;
class CFrameWnd;
class CPrintInfo;
class QPaintEvent;
class QPrinter;
class QPrintPreviewDialog;

// A view of a document: a widget that the document tells about its changes
// (OnUpdate), that draws itself through OnDraw on the screen and on a printer,
// and that receives commands (OnCommand) and routes the ones it does not
// handle on to its document.
class CView : public QWidget, public CCmdTarget
{
    Q_OBJECT

public:
    explicit CView(QWidget* parent = nullptr);
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }
    // Attaches the view to pDoc (detaching it from its previous document); null detaches.
    void SetDocument(CDocument* pDoc);

    // The frame window this view sits in (through docks and panes), or null.
    CFrameWnd* GetParentFrame() const;

    UINT GetDlgCtrlID() const;
    void SetDlgCtrlID(UINT id);

    // Sent by the frame's InitialUpdateFrame; the default is OnUpdate(null, 0, {}).
    virtual void OnInitialUpdate();
    // Sent by the document's UpdateAllViews; the default repaints the view.
    virtual void OnUpdate(CView* pSender, LPARAM lHint, const QVariant& hint);
    // Draws the view on the screen (from paintEvent) or on a printer page.
    virtual void OnDraw(QPainter* pPainter);
    // Before each OnDraw; on a printer (pInfo not null) the default prints one
    // page unless the page count is known (SetMaxPage).
    virtual void OnPrepareDC(QPainter* pPainter, CPrintInfo* pInfo = nullptr);
    // Called when the view becomes or stops being the frame's active view.
    virtual void OnActivateView(bool bActivate, CView* pActivateView, CView* pDeactiveView);

    // Printing: OnPreparePrinting (false stops; a view that wants the print
    // dialog calls DoPreparePrinting from it), then, on an active printer
    // painter, OnBeginPrinting, per page OnPrepareDC and OnPrint (default
    // OnDraw), and OnEndPrinting.
    virtual bool OnPreparePrinting(CPrintInfo* pInfo);
    virtual void OnBeginPrinting(QPainter* pPainter, CPrintInfo* pInfo);
    virtual void OnPrint(QPainter* pPainter, CPrintInfo* pInfo);
    virtual void OnEndPrinting(QPainter* pPainter, CPrintInfo* pInfo);

    // The print dialog (none for direct printing or a preview); false when cancelled.
    bool DoPreparePrinting(CPrintInfo* pInfo);

    // The platform's print commands (57607 print, 57608 print direct, 57609 preview).
    void OnFilePrint();
    void OnFilePrintDirect();
    void OnFilePrintPreview();

    // Command routing: the view's own handlers, then its document's.
    bool OnCmdMsg(UINT nID, CCmdUI* pCmdUI = nullptr) override;
    bool OnCommand(UINT nID) override { return OnCmdMsg(nID, nullptr); }

    // Replaces the print dialog (tests): the hook gets the printer to set up
    // (output file, page range) and returns false to cancel.
    using PrintDialogHook = std::function<bool(QPrinter& printer, CPrintInfo& info)>;
    static PrintDialogHook SetPrintDialogHook(PrintDialogHook hook);
    // Replaces the preview dialog's exec (tests): the hook gets the dialog.
    using PrintPreviewHook = std::function<void(QPrintPreviewDialog& dialog)>;
    static PrintPreviewHook SetPrintPreviewHook(PrintPreviewHook hook);

protected:
    // Registers the platform's print commands (57607, 57608, 57609) for this view.
    void EnableStandardPrintCommands();

    void paintEvent(QPaintEvent* event) override;

private:
    friend class CDocument;

    void PrintWith(CPrintInfo& info);
    // Draws every page onto an already prepared printer; false on a printer error.
    bool PrintPages(QPrinter& printer, CPrintInfo& info, bool reportStartFailure);

    CDocument* m_pDocument = nullptr;
};
