/*
 * Checks printing and print preview of a view. PrintView logs each printing step, can set a page
 * count and can refuse in OnPreparePrinting. The fixture replaces the print dialog with a hook
 * that counts its calls, sends output to a PDF file in a temporary folder, sets a page range when
 * asked, and accepts or cancels. Page objects in the PDF are counted to see how many pages were
 * written, and a message recorder shows what the user would be told.
 */
#include <optional>

#include <gtest/gtest.h>

#include <QFile>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>

#include "framework/CPrintInfo.h"
#include "framework/support/FrameworkTestSupport.h"
#include "support/ScopedHook.h"

using namespace fwtest;

namespace {

// A view that logs the printing steps and may ask for the print dialog.
class PrintView : public CView
{
public:
    bool OnPreparePrinting(CPrintInfo* pInfo) override
    {
        log.push_back("prepare");
        if (pages)
            pInfo->SetMaxPage(pages);
        // Both the prepare flag and DoPreparePrinting must be true; with the flag false, && stops
        // before DoPreparePrinting, so no dialog is asked for.
        return prepare && DoPreparePrinting(pInfo);
    }
    void OnBeginPrinting(QPainter* p, CPrintInfo* pInfo) override
    {
        log.push_back("begin");
        EXPECT_TRUE(p->isActive());
        docName = pInfo->GetPrinter()->docName();
    }
    void OnDraw(QPainter* p) override
    {
        log.push_back("draw");
        // Only drawing on a printer device is marked, so screen painting does not count as
        // printing.
        if (p->device() && p->device()->devType() == QInternal::Printer) {
            drawnOnPrinter = true;
            p->fillRect(QRect(0, 0, 200, 100), Qt::black);
        }
    }
    void OnPrint(QPainter* p, CPrintInfo* pInfo) override
    {
        // Records the page number and drawing rectangle given for each page before the base class
        // prints it.
        printedPages.push_back(pInfo->m_nCurPage);
        drawRect = pInfo->m_rectDraw;
        CView::OnPrint(p, pInfo);
    }
    void OnEndPrinting(QPainter*, CPrintInfo*) override { log.push_back("end"); }

    std::vector<QString> log;
    std::vector<UINT> printedPages;
    bool prepare = true;
    UINT pages = 0;
    bool drawnOnPrinter = false;
    QString docName;
    CRect drawRect;
};

int CountPages(const QByteArray& pdf)
{
    // "/Type /Page" ends with a blank, a line end or '>'; "/Type /Pages" does not count.
    return static_cast<int>(pdf.count("/Type /Page\n") + pdf.count("/Type /Page ") +
                            pdf.count("/Type /Page>"));
}

class CViewPrint : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    MessageRecorder messages;
    CDocument doc;
    PrintView view;
    QString pdf;
    // Optional so the hook can be installed in SetUp, once the members it captures are ready.
    std::optional<support::ScopedHook<CView::PrintDialogHook, CView::PrintDialogHook>> hook;
    int dialogs = 0;
    bool accept = true;
    int from = 0, to = 0;

    void SetUp() override
    {
        doc.SetTitle("My Collage");
        view.SetDocument(&doc);
        pdf = dir.filePath("out.pdf");
        // The hook takes the place of the print dialog: it must never see a preview, forces PDF
        // output to the fixture's file, applies the from/to range only when from is non-zero, and
        // returns accept as the user's answer.
        hook.emplace(&CView::SetPrintDialogHook, [this](QPrinter& printer, CPrintInfo& info) {
            ++dialogs;
            EXPECT_FALSE(info.m_bPreview);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            if (from) {
                printer.setPrintRange(QPrinter::PageRange);
                printer.setFromTo(from, to);
            }
            return accept;
        });
    }

    QByteArray Pdf() const
    {
        QFile f(pdf);
        // An empty array when the file was never written.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(CViewPrint, PrintsOnePageToPdf)
{
    view.OnFilePrint();
    EXPECT_EQ(dialogs, 1);
    // With no page count set, one page is printed, and the steps run prepare, begin, draw, end in
    // that order.
    EXPECT_EQ(view.log, (std::vector<QString>{"prepare", "begin", "draw", "end"}));
    EXPECT_TRUE(view.drawnOnPrinter);
    EXPECT_EQ(view.printedPages, std::vector<UINT>{1});
    EXPECT_EQ(view.docName, "My Collage");
    EXPECT_GT(view.drawRect.Width(), 0);
    EXPECT_GT(view.drawRect.Height(), view.drawRect.Width()); // portrait page
    const QByteArray bytes = Pdf();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_EQ(CountPages(bytes), 1);
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(CViewPrint, PrintsEveryKnownPage)
{
    view.pages = 3;
    view.OnFilePrint();
    // With a maximum of 3 pages every page is printed, and the PDF holds three page objects.
    EXPECT_EQ(view.printedPages, (std::vector<UINT>{1, 2, 3}));
    EXPECT_EQ(CountPages(Pdf()), 3);
}

TEST_F(CViewPrint, PrintsTheChosenRange)
{
    view.pages = 5;
    from = 2;
    to = 3;
    view.OnFilePrint();
    // A range of 2 to 3 out of 5 prints only pages 2 and 3.
    EXPECT_EQ(view.printedPages, (std::vector<UINT>{2, 3}));
}

TEST_F(CViewPrint, PreparePrintingFalseStops)
{
    view.prepare = false;
    view.OnFilePrint();
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(view.log, std::vector<QString>{"prepare"});
    // Refusing in OnPreparePrinting ends everything before the dialog, and no file is written.
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(CViewPrint, CancelledDialogStops)
{
    accept = false;
    view.OnFilePrint();
    EXPECT_EQ(dialogs, 1);
    // A cancelled dialog stops after prepare; begin and end are never called.
    EXPECT_EQ(view.log, std::vector<QString>{"prepare"});
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(CViewPrint, PainterThatCannotBeginIsReported)
{
    pdf = dir.path(); // a folder cannot be the output file
    view.OnFilePrint();
    // The failure is reported once by message, and no later step runs.
    EXPECT_EQ(messages.Texts(), QStringList{"Could not start print job."});
    EXPECT_EQ(view.log, std::vector<QString>{"prepare"});
}

TEST_F(CViewPrint, PrintCommandReachesTheViewWhenEnabled)
{
    struct CommandView : PrintView
    {
        CommandView() { EnableStandardPrintCommands(); }
    } commandView;
    // The print command id is handled only by a view that called EnableStandardPrintCommands;
    // there it is enabled and prints one page.
    EXPECT_FALSE(view.OnCommand(57607)); // not registered on this one
    commandView.SetDocument(&doc);
    EXPECT_TRUE(commandView.IsCommandEnabled(57607));
    EXPECT_TRUE(commandView.OnCommand(57607));
    EXPECT_EQ(commandView.printedPages, std::vector<UINT>{1});
}

TEST_F(CViewPrint, DirectPrintSkipsTheDialog)
{
    // Direct printing goes to the default printer: here only check that no
    // dialog is asked for (the printing itself may fail without a printer).
    view.prepare = true;
    CPrintInfo info;
    info.m_bDirect = true;
    // With m_bDirect set, DoPreparePrinting succeeds without asking the dialog hook.
    EXPECT_TRUE(view.DoPreparePrinting(&info));
    EXPECT_EQ(dialogs, 0);
}

TEST_F(CViewPrint, PreviewDrawsThroughThePreviewPrinter)
{
    view.pages = 2;
    bool hooked = false;
    // The preview hook gets the dialog instead of showing it; forcing an update makes the preview
    // widget lay out both pages.
    support::ScopedHook preview(&CView::SetPrintPreviewHook, [&](QPrintPreviewDialog& dialog) {
        hooked = true;
        auto* widget = dialog.findChild<QPrintPreviewWidget*>();
        ASSERT_NE(widget, nullptr);
        widget->updatePreview();
        EXPECT_EQ(widget->pageCount(), 2);
    });
    view.OnFilePrintPreview();
    EXPECT_TRUE(hooked);
    // Preview never asks the print dialog; pages may be drawn more than once, so only the first
    // two are checked in order.
    EXPECT_EQ(dialogs, 0);
    EXPECT_GE(view.printedPages.size(), 2u);
    EXPECT_EQ(view.printedPages[0], 1u);
    EXPECT_EQ(view.printedPages[1], 2u);
}
