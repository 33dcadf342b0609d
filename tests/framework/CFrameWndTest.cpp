/*
 * Checks how a frame window routes commands, lays out and finds its views and panes, tracks the
 * active view and document, and saves its dock layout. Small subclasses of view, document, frame
 * and application each register handlers under shared ids and append their name to one log vector,
 * so the log shows which object in the chain took a command. Each test builds its own objects, and
 * in the routing tests the application is constructed first so it exists when the frame reaches
 * the end of the route.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

#include "framework/CDocTemplate.h"
#include "framework/CFrameWndEx.h"
#include "framework/CWinAppEx.h"
#include "framework/MenuResource.h"
#include "framework/WindowId.h"
#include "framework/support/FrameworkTestSupport.h"

using namespace fwtest;

namespace {

// Command ids are spread so owners overlap: kShared is registered by both view and frame,
// kFrameOnly by both frame and application, kNobody by no one, so the log shows which owner wins.
constexpr UINT kShared = 30001, kFrameOnly = 30002, kAppOnly = 30003, kNobody = 30004, kDocOnly = 30005;

// View that handles kShared and logs each activation change; the log vector is only pointed to and
// must outlive the view.
class RoutingView : public CView
{
public:
    explicit RoutingView(std::vector<QString>* log, QWidget* parent = nullptr) : CView(parent), m_log(log)
    {
        AddCommand(kShared, [this] { m_log->push_back("view"); });
    }
    void OnActivateView(bool bActivate, CView*, CView*) override
    {
        m_log->push_back(bActivate ? "activate" : "deactivate");
    }

private:
    std::vector<QString>* m_log;
};

class RoutingDoc : public CDocument
{
public:
    explicit RoutingDoc(std::vector<QString>* log)
    {
        AddCommand(kDocOnly, [log] { log->push_back("doc"); });
    }
};

class RoutingFrame : public CFrameWndEx
{
public:
    explicit RoutingFrame(std::vector<QString>* log)
    {
        AddCommand(kShared, [log] { log->push_back("frame"); });
        AddCommand(kFrameOnly, [log] { log->push_back("frame"); });
    }
};

// Also registers kFrameOnly, so a frame that answers first shows up as "frame" rather than "app"
// in the log.
class RoutingApp : public CWinAppEx
{
public:
    explicit RoutingApp(std::vector<QString>* log)
    {
        AddCommand(kAppOnly, [log] { log->push_back("app"); });
        AddCommand(kFrameOnly, [log] { log->push_back("app"); });
    }
};

} // namespace

TEST(CFrameWnd, CommandsGoViewDocumentFrameApplication)
{
    std::vector<QString> log;
    // Constructed before the frame so the application end of the route exists while commands are
    // sent.
    RoutingApp app(&log);
    RoutingFrame frame(&log);
    RoutingDoc doc(&log);
    CCreateContext context;
    context.m_pNewViewClass = [&log](QWidget* parent) { return new RoutingView(&log, parent); };
    context.m_pCurrentDoc = &doc;
    // After loading and the initial update the frame must have an active view, or the view step of
    // the route would be skipped.
    ASSERT_TRUE(frame.LoadFrame(128, &context));
    frame.InitialUpdateFrame(&doc, false);
    ASSERT_NE(frame.GetActiveView(), nullptr);

    // Each id stops at its first owner along view, document, frame, application: kShared reaches
    // the view before the frame and kFrameOnly the frame before the application, so each call adds
    // exactly one log entry.
    EXPECT_TRUE(frame.OnCmdMsg(kShared));
    EXPECT_TRUE(frame.OnCmdMsg(kDocOnly));
    EXPECT_TRUE(frame.OnCmdMsg(kFrameOnly));
    EXPECT_TRUE(frame.OnCmdMsg(kAppOnly));
    EXPECT_FALSE(frame.OnCmdMsg(kNobody));
    EXPECT_EQ(log, (std::vector<QString>{"view", "doc", "frame", "app"}));

    // Enabling follows the same route: an id is enabled when some object along it handles it.
    EXPECT_TRUE(frame.IsCommandEnabled(kAppOnly));
    EXPECT_FALSE(frame.IsCommandEnabled(kNobody));
}

TEST(CFrameWnd, MenuBarActionsFollowTheRoute)
{
    std::vector<QString> log;
    RoutingApp app(&log);
    RoutingFrame frame(&log);
    QMenu* file = frame.menuBar()->addMenu("&File");
    FillMenu(file,
             {MenuItem::Command("Shared", kShared), MenuItem::Command("Nobody", kNobody),
              MenuItem::Command("&Status Bar", 59393)},
             &frame);
    // A menu action is enabled only when some object on the route handles its id; with no view
    // active, the frame's own kShared handler still counts.
    EXPECT_FALSE(FindCommandAction(file, kNobody)->isEnabled());
    EXPECT_TRUE(FindCommandAction(file, kShared)->isEnabled()); // the frame has it, no view active
    FindCommandAction(file, kShared)->trigger();
    EXPECT_EQ(log, std::vector<QString>{"frame"});

    // The framework's status-bar command.
    frame.show();
    frame.statusBar()->show();
    // Emitting aboutToShow makes the menu refresh its actions, so the status-bar action's check
    // mark is read after the bar was shown.
    emit file->aboutToShow();
    QAction* status = FindCommandAction(file, 59393);
    EXPECT_TRUE(status->isChecked());
    // Triggering toggles: the bar was visible, so it is hidden.
    status->trigger();
    EXPECT_FALSE(frame.statusBar()->isVisible());
}

TEST(CFrameWnd, ViewsFillTheClientAreaAndAreFoundById)
{
    CFrameWnd frame;
    CDocument doc;
    CCreateContext context;
    context.m_pNewViewClass = [](QWidget* parent) { return new LogView("v", nullptr, parent); };
    context.m_pCurrentDoc = &doc;
    // The first view, created without an id, gets AFX_IDW_PANE_FIRST; the second gets the given
    // id, and both attach to the document, which then lists two views.
    CView* first = frame.CreateView(&context);
    CView* second = frame.CreateView(&context, 59698);
    EXPECT_EQ(first->GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
    EXPECT_EQ(second->GetDlgCtrlID(), 59698u);
    EXPECT_EQ(frame.GetDlgItem(59698), second);
    EXPECT_EQ(frame.GetDlgItem(AFX_IDW_PANE_FIRST), first);
    EXPECT_EQ(frame.GetDlgItem(1), nullptr);
    EXPECT_EQ(first->GetParentFrame(), &frame);
    EXPECT_EQ(doc.GetViews().size(), 2u);

    // After RecalcLayout both views take the whole client area, one over the other, so each
    // geometry equals the client rectangle; the width check rules out an empty one.
    frame.resize(640, 480);
    frame.show();
    frame.RecalcLayout();
    EXPECT_EQ(first->geometry(), frame.GetClientArea()->rect());
    EXPECT_EQ(second->geometry(), frame.GetClientArea()->rect());
    EXPECT_GT(first->width(), 0);

    // A pane found by its id too.
    auto* dock = new QDockWidget("Selection", &frame);
    // GetDlgItem also finds a dock pane by the id given with SetWindowId, not only views.
    SetWindowId(dock, 32700);
    frame.addDockWidget(Qt::TopDockWidgetArea, dock);
    EXPECT_EQ(frame.GetDlgItem(32700), dock);
}

TEST(CFrameWnd, SetActiveViewNotifiesAndTitles)
{
    std::vector<QString> log;
    CFrameWnd frame;
    frame.SetTitle("DRAVIK Photo");
    CDocument a, b;
    a.SetTitle("a.pic");
    b.SetTitle("Untitled");
    auto* va = new RoutingView(&log, frame.GetClientArea());
    auto* vb = new RoutingView(&log, frame.GetClientArea());
    va->SetDocument(&a);
    vb->SetDocument(&b);

    // Passing false skips OnActivateView, so the log stays empty, yet the active document and the
    // "document - frame" title still change.
    frame.SetActiveView(va, false);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(frame.GetActiveDocument(), &a);
    EXPECT_EQ(frame.windowTitle(), "a.pic - DRAVIK Photo");
    // With the default the old view hears deactivate before the new one hears activate.
    frame.SetActiveView(vb);
    EXPECT_EQ(log, (std::vector<QString>{"deactivate", "activate"}));
    EXPECT_EQ(frame.windowTitle(), "Untitled - DRAVIK Photo");
    b.SetTitle("b.tqx"); // a new title reaches the frame
    EXPECT_EQ(frame.windowTitle(), "b.tqx - DRAVIK Photo");
    // Deleting the active view clears the frame's pointer to it.
    delete vb;
    EXPECT_EQ(frame.GetActiveView(), nullptr);
}

TEST(CFrameWnd, FailingOnCreateStopsLoadFrame)
{
    struct Failing : CFrameWnd
    {
        // Returning -1 from OnCreate makes LoadFrame report failure.
        int OnCreate(CCreateContext*) override { return -1; }
    } frame;
    EXPECT_FALSE(frame.LoadFrame(128));
}

TEST(CFrameWndEx, WorkspaceStateRoundTrip)
{
    // The sandbox keeps the saved layout out of the real settings; the inner block destroys the
    // first frame before the second one reads the state back.
    SettingsSandbox settings;
    {
        CFrameWndEx frame;
        auto* dock = new QDockWidget("Picture Browser", &frame);
        dock->setObjectName("PictureBrowser");
        frame.addDockWidget(Qt::LeftDockWidgetArea, dock);
        frame.resize(700, 500);
        frame.show();
        dock->hide();
        frame.SaveWorkspaceState();
    }
    CFrameWndEx frame;
    auto* dock = new QDockWidget("Picture Browser", &frame);
    dock->setObjectName("PictureBrowser");
    // Added on the right under the same object name, so loading the state must move it back to the
    // left and hide it again.
    frame.addDockWidget(Qt::RightDockWidgetArea, dock);
    EXPECT_TRUE(frame.LoadWorkspaceState());
    EXPECT_EQ(frame.dockWidgetArea(dock), Qt::LeftDockWidgetArea);
    EXPECT_TRUE(dock->isHidden());
}
