/*
 * Tests document templates: how a newline-separated document string splits into seven fields and
 * file-filter patterns, how a single-document template keeps one document and matches paths, and
 * how opening with no path builds the document, frame and view. The frame tests build a frame by
 * hand and attach views in panes, nested widgets and docks, some hidden or floating. They then
 * check that a template's New sends the initial update to every view under the frame, whatever
 * document each view shows, and activates the frame once per open.
 */
#include <gtest/gtest.h>

#include <QDockWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "framework/CFrameWndEx.h"
#include "framework/CSingleDocTemplate.h"
#include "framework/CWinAppEx.h"
#include "framework/support/FrameworkTestSupport.h"

using namespace fwtest;

namespace {

// The fields in order are window title, document name, new-file name, filter name, filter
// extension and two registry type entries; the empty second line makes docName present but empty.
const QString kCollage =
    QStringLiteral("DRAVIK Photo\n\nDRAVIK Photo\nPIC (*.pic)\n.pic\nZarnova.Document\nZarnova.Document");

// A frame that counts its activations.
class CountingFrame : public CFrameWndEx
{
public:
    // Counts and logs each activation before delegating, so tests can check that one open
    // activates the frame exactly once.
    void ActivateFrame(int nCmdShow = -1) override
    {
        ++activations;
        log.push_back("activate");
        CFrameWndEx::ActivateFrame(nCmdShow);
    }
    int activations = 0;
    std::vector<QString> log;
};

} // namespace

TEST(CDocTemplateStrings, SevenFields)
{
    CSingleDocTemplate t(128, kCollage, [] { return std::make_unique<TestDoc>(); });
    struct Case
    {
        CDocTemplate::DocStringIndex index;
        const char* value;
    };
    const Case cases[] = {
        {CDocTemplate::windowTitle, "DRAVIK Photo"},
        {CDocTemplate::docName, ""},
        {CDocTemplate::fileNewName, "DRAVIK Photo"},
        {CDocTemplate::filterName, "PIC (*.pic)"},
        {CDocTemplate::filterExt, ".pic"},
        {CDocTemplate::regFileTypeId, "Zarnova.Document"},
        {CDocTemplate::regFileTypeName, "Zarnova.Document"},
    };
    for (const Case& c : cases) {
        // Seeding with "junk" proves GetDocString overwrites the output, including with the empty
        // docName field.
        QString s = "junk";
        EXPECT_TRUE(t.GetDocString(s, c.index)) << c.index;
        EXPECT_EQ(s, QString::fromLatin1(c.value)) << c.index;
    }
    EXPECT_EQ(t.GetResourceID(), 128u);
    EXPECT_EQ(t.GetFilterName(), "PIC (*.pic)");
    // One pattern per extension: ".pic" gives "*.pic".
    EXPECT_EQ(t.GetFilterPatterns(), QStringList{"*.pic"});
    EXPECT_EQ(t.GetDefaultExtension(), ".pic");
}

TEST(CDocTemplateStrings, MissingFieldsAreEmptyAndFalse)
{
    // Only the first two fields are given, so docName exists and every later index is missing.
    CSingleDocTemplate t(1, "Title\nName", [] { return std::make_unique<TestDoc>(); });
    QString s = "junk";
    EXPECT_TRUE(t.GetDocString(s, CDocTemplate::docName));
    EXPECT_EQ(s, "Name");
    // A missing field returns false and clears the output instead of leaving the previous "Name"
    // in it.
    EXPECT_FALSE(t.GetDocString(s, CDocTemplate::filterExt));
    EXPECT_TRUE(s.isEmpty());
    EXPECT_TRUE(t.GetFilterPatterns().isEmpty());
}

TEST(CDocTemplateStrings, SeveralExtensions)
{
    CSingleDocTemplate t(1, "T\n\nT\nImages (*.a;*.b)\n.a;.b", [] { return std::make_unique<TestDoc>(); });
    EXPECT_EQ(t.GetFilterPatterns(), (QStringList{"*.a", "*.b"}));
    // With several semicolon-separated extensions, the default extension is the first one.
    EXPECT_EQ(t.GetDefaultExtension(), ".a");
    CDocument* match = nullptr;
    // Matching ignores case, so "y.B" is native for ".b"; an unknown or absent extension is still
    // accepted as foreign rather than refused.
    EXPECT_EQ(t.MatchDocType("/x/y.B", match), CDocTemplate::yesAttemptNative);
    EXPECT_EQ(t.MatchDocType("/x/y.c", match), CDocTemplate::yesAttemptForeign);
    EXPECT_EQ(t.MatchDocType("/x/y", match), CDocTemplate::yesAttemptForeign);
}

TEST(CDocTemplateDocuments, SingleTemplateKeepsOneDocument)
{
    CSingleDocTemplate t(1, kCollage, [] { return std::make_unique<TestDoc>(); });
    EXPECT_EQ(t.GetDocument(), nullptr);
    CDocument* d = t.CreateNewDocument();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetDocTemplate(), &t);
    EXPECT_EQ(t.GetDocument(), d);
    EXPECT_EQ(t.CreateNewDocument(), nullptr); // a second one is refused
    EXPECT_EQ(t.GetDocuments().size(), 1u);
    CDocument* match = nullptr;
    d->SetPathName("/tmp/open.pic", false);
    // Once the document's path equals the queried path, MatchDocType reports it already open and
    // returns that document through match.
    EXPECT_EQ(t.MatchDocType("/tmp/open.pic", match), CDocTemplate::yesAlreadyOpen);
    EXPECT_EQ(match, d);
}

TEST(CDocTemplateDocuments, OpenWithoutDocumentMakesDocumentAndFrame)
{
    CWinAppEx app;
    auto* tmpl = new CSingleDocTemplate(
        128, kCollage, [] { return std::make_unique<TestDoc>(); },
        [] { return std::make_unique<CountingFrame>(); },
        [](QWidget* parent) { return new LogView("main", nullptr, parent); });
    // The application takes ownership of the template, so tmpl stays valid only while app lives.
    app.AddDocTemplate(std::unique_ptr<CDocTemplate>(tmpl));

    // An empty path means New: with no main window yet, the template creates the document, the
    // frame (which becomes the main window) and a view in the first pane.
    CDocument* doc = tmpl->OpenDocumentFile(QString());
    ASSERT_NE(doc, nullptr);
    auto* frame = qobject_cast<CFrameWnd*>(tmpl->GetCreatedFrame());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(app.m_pMainWnd, frame);
    auto* view = qobject_cast<CView*>(frame->GetDlgItem(AFX_IDW_PANE_FIRST));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetDocument(), doc);
    EXPECT_EQ(frame->GetActiveView(), view);
    EXPECT_EQ(static_cast<LogView*>(view)->initialUpdates, 1);
    EXPECT_EQ(static_cast<CountingFrame*>(frame)->activations, 1);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(doc->GetTitle(), "Untitled");
    // The frame title joins the document title with the template's window-title field, e.g.
    // "Untitled - " plus the first field.
    EXPECT_EQ(frame->windowTitle(), "Untitled - DRAVIK Photo");
    app.DestroyWindows();
}

TEST(CDocTemplateFrame, InitialUpdateReachesEveryViewOfTheFrame)
{
    CWinAppEx app;
    std::vector<QString> log;
    CountingFrame frame;
    frame.SetTitle("DRAVIK Photo");
    // The frame is already the main window, so the templates below reuse it instead of creating
    // one.
    app.m_pMainWnd = &frame;

    CSingleDocTemplate collage(128, kCollage, [] { return std::make_unique<TestDoc>(); });
    CSingleDocTemplate batch(129, "Tolvane\n\nTolvane\nTolvane Files (*.tqx)\n.tqx",
                             [] { return std::make_unique<TestDoc>(); });
    CDocument* collageDoc = collage.CreateNewDocument();
    CDocument* batchDoc = batch.CreateNewDocument();

    CCreateContext context;
    context.m_pNewViewClass = [&log](QWidget* parent) { return new LogView("main", &log, parent); };
    context.m_pCurrentDoc = collageDoc;
    CView* mainView = frame.CreateView(&context, AFX_IDW_PANE_FIRST);
    context.m_pNewViewClass = [&log](QWidget* parent) { return new LogView("batch", &log, parent); };
    context.m_pCurrentDoc = batchDoc;
    // A second view in another pane, bound to the other document and then hidden, shows that
    // hidden views still receive the initial update.
    CView* batchView = frame.CreateView(&context, AFX_IDW_PANE_FIRST + 50);
    batchView->hide();

    // A pane holding a view deep inside, on the collage document.
    auto* dock = new QDockWidget("Picture Browser", &frame);
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    // Created without a parent, the view is reparented through the layout and dock, so it sits
    // several widget levels below the frame.
    auto* paneView = new LogView("pane", &log);
    layout->addWidget(paneView);
    dock->setWidget(holder);
    frame.addDockWidget(Qt::LeftDockWidgetArea, dock);
    paneView->SetDocument(collageDoc);
    // And a floating one.
    auto* floating = new QDockWidget("Batch List", &frame);
    auto* floatView = new LogView("float", &log);
    floating->setWidget(floatView);
    frame.addDockWidget(Qt::TopDockWidgetArea, floating);
    // A floating dock is a separate top-level window but is still owned by the frame.
    floating->setFloating(true);

    EXPECT_EQ(frame.GetActiveView(), nullptr);
    EXPECT_EQ(collage.OpenDocumentFile(QString()), collageDoc);
    // The view in the first pane becomes active, not the pane or floating views.
    EXPECT_EQ(frame.GetActiveView(), mainView); // the first pane
    // Sorted so only membership is checked: each of the four views gets one init, including the
    // one showing the other document.
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, (std::vector<QString>{"batch:init", "float:init", "main:init", "pane:init"}));
    EXPECT_EQ(frame.activations, 1);

    // The second template's New reaches every view again.
    log.clear();
    // The second template's New reuses the same frame: all four views are initialised again and
    // the frame is activated a second time, while the active view and title stay unchanged.
    EXPECT_EQ(batch.OpenDocumentFile(QString()), batchDoc);
    EXPECT_EQ(log.size(), 4u);
    EXPECT_EQ(frame.activations, 2);
    EXPECT_EQ(frame.GetActiveView(), mainView);
    EXPECT_EQ(frame.windowTitle(), "Untitled - DRAVIK Photo");
    // frame is destroyed before app (reverse declaration order), so the main-window pointer is
    // cleared first to avoid leaving app pointing at a destroyed frame.
    app.m_pMainWnd = nullptr;
}

TEST(CDocTemplateFrame, InitialUpdateWithoutMakeVisibleSendsNothing)
{
    CountingFrame frame;
    std::vector<QString> log;
    CDocument doc;
    CCreateContext context;
    context.m_pNewViewClass = [&log](QWidget* parent) { return new LogView("main", &log, parent); };
    context.m_pCurrentDoc = &doc;
    CView* view = frame.CreateView(&context);
    // Without make-visible, no view gets the initial update and the frame is not activated, yet
    // the created view is still made active.
    frame.InitialUpdateFrame(&doc, false);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(frame.activations, 0);
    EXPECT_EQ(frame.GetActiveView(), view);
}

TEST(CDocTemplateFrame, DefaultInitialUpdateIsAnUpdate)
{
    CDocument doc;
    struct PlainView : CView
    {
        int updates = 0;
        void OnUpdate(CView* sender, LPARAM hint, const QVariant&) override
        {
            EXPECT_EQ(sender, nullptr);
            EXPECT_EQ(hint, 0);
            ++updates;
        }
    } view;
    view.SetDocument(&doc);
    // The default OnInitialUpdate calls OnUpdate once with a null sender and hint 0.
    view.OnInitialUpdate();
    EXPECT_EQ(view.updates, 1);
}
