// The main frame in use: quitting with floating and slid-in panes, auto-hidden
// panes, panes docked on a new side, the focused pane's caption and the look
// menu's radio group.

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QActionGroup>
#include <QApplication>
#include <QDataStream>
#include <QDockWidget>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QLayout>
#include <QMenu>
#include <QSettings>
#include <QTest>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include "app/CMainFrame.h"
#include "app/CZarnovaApp.h"
#include "app/DocumentLookup.h"
#include "app/LookStyle.h"
#include "app/ModeTabBar.h"
#include "batch/BBatchListPane.h"
#include "batch/BControlPane.h"
#include "browser/BPictureSelectionPane.h"
#include "browser/PictureSelectionPane.h"
#include "collage/BatchListPane.h"
#include "collage/ControlPane.h"
#include "common/BPane.h"
#include "common/Pane.h"
#include "common/PaneCaption.h"
#include "common/PaneCaptionButton.h"
#include "framework/AfxMessageBox.h"
#include "framework/AutoHideBar.h"
#include "framework/AutoHideManager.h"
#include "framework/AutoHideTab.h"
#include "framework/CDocument.h"
#include "framework/CView.h"
#include "framework/MenuResource.h"
#include "framework/WindowId.h"
#include "res/ResourceIds.h"
#include "support/Wait.h"

namespace {

// The suite's main window, or the one OwnMainFrame installed in its place; null if it is not a
// CMainFrame.
CMainFrame* Frame()
{
    return qobject_cast<CMainFrame*>(theApp.m_pMainWnd.data());
}

void ClearSettings()
{
    // Same organisation and application names as the program, so this clears the store the frames
    // read and write; sync writes it out before a frame is built.
    QSettings settings(QStringLiteral("DRAVIK Photo"), QStringLiteral("DRAVIK Photo"));
    settings.clear();
    settings.sync();
}

bool IsVertical(Qt::DockWidgetArea side)
{
    return side == Qt::LeftDockWidgetArea || side == Qt::RightDockWidgetArea;
}

int ExtentAcross(const QDockWidget* pane, Qt::DockWidgetArea side)
{
    // Width for a pane on the left or right, height for one at the top or bottom: its size across
    // its side.
    return IsVertical(side) ? pane->width() : pane->height();
}

// The caption's first row, within the rounding of its gradient.
bool Near(const QColor& a, const QColor& b)
{
    // A difference of up to 6 in each channel passes; alpha is not compared.
    return std::abs(a.red() - b.red()) <= 6 && std::abs(a.green() - b.green()) <= 6 &&
           std::abs(a.blue() - b.blue()) <= 6;
}

// Every shown frame on screen with nothing of its auto-hide panes still to come (hover, hide
// check, slide) and its docks placed: the state the checks after a change read.
bool FramesQuiet()
{
    // Polls until every visible CMainFrame has an exposed native window and an idle auto-hide
    // manager; one frame that fails makes the round fail. activate() carries out pending layout,
    // so that geometry read afterwards is current. Returns WaitFor's result.
    return support::WaitFor([] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* frame = qobject_cast<CMainFrame*>(top);
            if (!frame || !frame->isVisible())
                continue;
            const AutoHideManager* autoHide = frame->GetAutoHideManager();
            if (!frame->windowHandle() || !frame->windowHandle()->isExposed() ||
                (autoHide && autoHide->Busy()))
                return false;
            if (frame->layout())
                frame->layout()->activate();
        }
        return true;
    });
}

void Hover(QWidget* widget, bool inside)
{
    if (inside) {
        // Sent straight to the widget without moving the real pointer; the enter lands at (2,2)
        // inside it.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)));
        QApplication::sendEvent(widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(widget, &leave);
    }
}

// Calls `seen` each time `watched` gets an event of the type.
class EventSpy : public QObject
{
public:
    EventSpy(QObject* watched, QEvent::Type type, std::function<void()> seen)
        : m_type(type), m_seen(std::move(seen))
    {
        // Stays installed until the spy is destroyed.
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == m_type)
            m_seen();
        // Never consumes the event.
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<void()> m_seen;
};

// A frame of its own, made the application's main window for the test.
class OwnMainFrame
{
public:
    // The comma expression clears the settings before the frame is built; members are initialised
    // in declaration order, so m_saved is taken first.
    OwnMainFrame() : m_saved(theApp.m_pMainWnd), frame((ClearSettings(), std::make_unique<CMainFrame>()))
    {
        frame->LoadFrame(IDR_MAINFRAME, nullptr);
        frame->ActivateFrame();
        // Made the main window after loading, so that the application's exit commands act on this
        // frame.
        theApp.m_pMainWnd = frame.get();
        EXPECT_TRUE(FramesQuiet());
    }
    ~OwnMainFrame()
    {
        // The old main window is put back before this frame is destroyed.
        theApp.m_pMainWnd = m_saved;
        frame.reset();
        // Quitting closed every window: the suite's frame comes back.
        if (m_saved && m_saved->isHidden())
            m_saved->show();
    }

private:
    // Becomes null if the suite's frame is deleted meanwhile.
    QPointer<QWidget> m_saved;

public:
    std::unique_ptr<CMainFrame> frame;
};

// Runs the application's event loop; a watchdog ends it with 1 if the
// program does not end it (with 0) by itself.
int RunEventLoop(const std::function<void()>& start, int watchdogMs = 3000)
{
    // Example: with the default 3000 ms, a loop that nothing ends returns 1 after three seconds,
    // and an exit(0) from the program returns 0 before that.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    watchdog.start(watchdogMs);
    // Queued, so that start runs inside exec with the loop already running.
    QTimer::singleShot(0, start);
    const int code = QApplication::exec();
    watchdog.stop();
    return code;
}

class FrameInUse : public ::testing::Test
{
public:
    // One application and frame for the whole suite. The auto-hide delays are set to zero so that
    // slides finish without waiting, and the old timing is kept for TearDownTestSuite.
    static void SetUpTestSuite()
    {
        ClearSettings();
        ASSERT_TRUE(theApp.InitInstance());
        ASSERT_NE(Frame(), nullptr);
        s_timing = AutoHideManager::SetTiming({0, 0, 0});
        ASSERT_TRUE(FramesQuiet());
    }
    static void TearDownTestSuite()
    {
        AutoHideManager::SetTiming(s_timing);
        theApp.ExitInstance();
        theApp.DestroyWindows();
    }

protected:
    // Returns to collage mode with every pane docked, so that each test starts from the same
    // layout.
    void TearDown() override
    {
        CMainFrame* frame = Frame();
        if (frame->m_wndModeTab->currentIndex() != MODE_COLLAGE)
            frame->m_wndModeTab->setCurrentIndex(MODE_COLLAGE);
        for (Pane* pane : frame->m_collagePanes)
            pane->SetAutoHideMode(false);
        for (BPane* pane : frame->m_batchPanes)
            pane->SetAutoHideMode(false);
        ASSERT_TRUE(FramesQuiet());
    }

    static AutoHideManager::Timing s_timing;
};

AutoHideManager::Timing FrameInUse::s_timing;

} // namespace

// Each case builds a fresh frame, floats the control panel, and in two cases slides the picture
// browser in. It then quits through Exit or the frame's close inside a real event loop. A code of
// 0 means the program ended the loop itself, not the watchdog.
TEST_F(FrameInUse, ExitEndsTheProgramWhateverPanesFloatOrSlideIn)
{
    struct Case
    {
        const char* name;
        bool byCommand; // File > Exit, else the frame's close
        bool slidIn;
    };
    const Case cases[] = {
        {"Exit with a floating pane", true, false},
        {"close with a floating pane", false, false},
        {"Exit with a floating and a slid-in pane", true, true},
        {"close with a floating and a slid-in pane", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnMainFrame own;
        CMainFrame* frame = own.frame.get();
        ControlPane* floating = frame->m_wndControlPanel.get();
        floating->setFloating(true);
        ASSERT_TRUE(floating->isVisible());
        PictureSelectionPane* slid = frame->m_wndPictureBrowser.get();
        if (c.slidIn) {
            ASSERT_TRUE(slid->SetAutoHideMode(true));
            // Slid in at once, without hover or click.
            frame->GetAutoHideManager()->SlideIn(slid);
            ASSERT_TRUE(slid->isVisible());
        }
        const int code = RunEventLoop([&] {
            if (c.byCommand)
                theApp.OnCommand(ID_APP_EXIT);
            else
                frame->close();
        });
        EXPECT_EQ(code, 0) << "the event loop did not end";
        // All three must be hidden, including the floating pane, which is a window of its own.
        EXPECT_FALSE(frame->isVisible());
        EXPECT_FALSE(floating->isVisible());
        EXPECT_FALSE(slid->isVisible());
    }
}

// The modified document's prompt is answered with Cancel. The loop must run on until the 500 ms
// watchdog ends it with 1, and exactly one prompt must have come.
TEST_F(FrameInUse, CancelledSavePromptKeepsFrameAndFloatingPane)
{
    OwnMainFrame own;
    CMainFrame* frame = own.frame.get();
    frame->m_wndControlPanel->setFloating(true);
    CDocument* doc = FindDocument(".tqx");
    // Marked modified so that Exit prompts for it.
    doc->SetModifiedFlag(true);
    int prompts = 0;
    ScopedMessageBoxHook hook([&](const QString&, UINT) {
        ++prompts;
        return IDCANCEL;
    });
    const int code = RunEventLoop([] { theApp.OnCommand(ID_APP_EXIT); }, 500);
    // Cleared before the checks, so that a failed expectation leaves no modified document for the
    // tests after.
    doc->SetModifiedFlag(false);
    EXPECT_EQ(code, 1) << "the program ended although the prompt was cancelled";
    EXPECT_EQ(prompts, 1);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(frame->m_wndControlPanel->isVisible());
    EXPECT_TRUE(frame->m_wndControlPanel->isFloating());
}

// For every collage pane: pinning it off hides it behind a tab on its side's strip and gives its
// room to the view. Pinning it back restores its side and the exact geometry of both pane and
// view.
TEST_F(FrameInUse, PinOffAndBackKeepsSideAndSize)
{
    CMainFrame* frame = Frame();
    AutoHideManager* autoHide = frame->GetAutoHideManager();
    ASSERT_NE(autoHide, nullptr);
    QWidget* view = frame->GetActiveView();
    for (Pane* pane : frame->m_collagePanes) {
        SCOPED_TRACE(pane->windowTitle().toStdString());
        const Qt::DockWidgetArea side = frame->dockWidgetArea(pane);
        const QRect before = pane->geometry();
        const QRect viewBefore = view->geometry();
        EXPECT_TRUE(pane->Caption()->PinButton()->isVisible());

        ASSERT_TRUE(pane->SetAutoHideMode(true));
        ASSERT_TRUE(FramesQuiet());
        EXPECT_TRUE(pane->IsAutoHideMode());
        EXPECT_FALSE(pane->isVisible());
        // isVisibleTo asks relative to the pane, which is itself hidden here.
        EXPECT_FALSE(pane->Caption()->FloatButton()->isVisibleTo(pane));
        AutoHideTab* tab = autoHide->TabOf(pane);
        ASSERT_NE(tab, nullptr);
        EXPECT_TRUE(tab->isVisible());
        EXPECT_EQ(tab->text(), pane->windowTitle());
        AutoHideBar* bar = autoHide->Bar(side);
        EXPECT_TRUE(bar->isVisible());
        EXPECT_EQ(bar->Side(), side);
        // The view takes the room the pane had.
        EXPECT_GT(IsVertical(side) ? view->width() : view->height(),
                  IsVertical(side) ? viewBefore.width() : viewBefore.height());

        ASSERT_TRUE(pane->SetAutoHideMode(false));
        ASSERT_TRUE(FramesQuiet());
        EXPECT_FALSE(pane->IsAutoHideMode());
        EXPECT_TRUE(pane->isVisible());
        EXPECT_EQ(frame->dockWidgetArea(pane), side);
        EXPECT_EQ(pane->geometry(), before);
        EXPECT_EQ(view->geometry(), viewBefore);
        EXPECT_FALSE(bar->isVisible());
    }
}

TEST_F(FrameInUse, TabsOfOneSideShareTheStrip)
{
    CMainFrame* frame = Frame();
    AutoHideManager* autoHide = frame->GetAutoHideManager();
    // Both left in the collage mode: move the selection to the left first.
    frame->addDockWidget(Qt::LeftDockWidgetArea, frame->m_wndSelection.get());
    ASSERT_TRUE(FramesQuiet());
    ASSERT_TRUE(frame->m_wndPictureBrowser->SetAutoHideMode(true));
    ASSERT_TRUE(frame->m_wndSelection->SetAutoHideMode(true));
    AutoHideBar* bar = autoHide->Bar(Qt::LeftDockWidgetArea);
    // Two panes auto-hidden on one side share one bar, and both tabs are its children.
    EXPECT_EQ(bar->ShownTabCount(), 2);
    EXPECT_EQ(autoHide->TabOf(frame->m_wndSelection.get())->parentWidget(), bar);
    EXPECT_EQ(autoHide->TabOf(frame->m_wndPictureBrowser.get())->parentWidget(), bar);
    frame->m_wndSelection->SetAutoHideMode(false);
    frame->m_wndPictureBrowser->SetAutoHideMode(false);
    // The Selection goes back to the top at 100 pixels high, where the later cases take it from.
    frame->addDockWidget(Qt::TopDockWidgetArea, frame->m_wndSelection.get());
    frame->resizeDocks({frame->m_wndSelection.get()}, {100}, Qt::Vertical);
}

TEST_F(FrameInUse, SlidInPaneShowsOverTheViewAndGoesAgain)
{
    CMainFrame* frame = Frame();
    AutoHideManager* autoHide = frame->GetAutoHideManager();
    QWidget* view = frame->GetActiveView();
    struct Case
    {
        const char* name;
        DockingPane* pane;
        // The width the pane must have when slid in.
        int extent;
    };
    const Case cases[] = {
        {"left", frame->m_wndPictureBrowser.get(), 200},
        {"right", frame->m_wndControlPanel.get(), 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.pane->SetAutoHideMode(true));
        ASSERT_TRUE(FramesQuiet());
        AutoHideTab* tab = autoHide->TabOf(c.pane);

        // A click on the tab: in, over the view, with the focus.
        frame->activateWindow();
        QApplication::setActiveWindow(frame);
        QTest::mouseClick(tab, Qt::LeftButton);
        ASSERT_TRUE(FramesQuiet());
        ASSERT_TRUE(c.pane->isVisible());
        EXPECT_EQ(autoHide->SlidPane(), c.pane);
        EXPECT_EQ(c.pane->geometry(), autoHide->SlideRect(c.pane));
        EXPECT_EQ(c.pane->width(), c.extent);
        // The view's rectangle in frame coordinates, to compare with the pane's geometry, which is
        // relative to the frame.
        const QRect viewRect(view->mapTo(frame, QPoint(0, 0)), view->size());
        const QRect overlap = c.pane->geometry().intersected(viewRect);
        EXPECT_FALSE(overlap.isEmpty());
        // childAt on the overlap's centre gives the widget on top there, which must be the pane or
        // inside it.
        QWidget* top = frame->childAt(overlap.center());
        EXPECT_TRUE(top == c.pane || c.pane->isAncestorOf(top)) << "the view covers the pane";
        EXPECT_TRUE(c.pane->IsActivePane());
        EXPECT_FALSE(c.pane->isFloating());

        // The pointer leaves, the focus stays inside: it stays until a click elsewhere.
        Hover(tab, false);
        ASSERT_TRUE(FramesQuiet());
        EXPECT_TRUE(c.pane->isVisible());
        // A click in the middle of the view takes the focus away, which slides the pane out.
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(view->width() / 2, view->height() / 2));
        ASSERT_TRUE(FramesQuiet());
        EXPECT_FALSE(c.pane->isVisible());
        EXPECT_EQ(autoHide->SlidPane(), nullptr);
        EXPECT_TRUE(tab->isVisible());

        // Hovering the tab: in without the focus, out again once the pointer left.
        view->setFocus();
        Hover(tab, true);
        ASSERT_TRUE(FramesQuiet());
        EXPECT_TRUE(c.pane->isVisible());
        // The focus was moved to the view first, so the hover alone must not make the pane active.
        EXPECT_FALSE(c.pane->IsActivePane());
        Hover(tab, false);
        ASSERT_TRUE(FramesQuiet());
        EXPECT_FALSE(c.pane->isVisible());

        ASSERT_TRUE(c.pane->SetAutoHideMode(false));
        ASSERT_TRUE(FramesQuiet());
    }
}

// Each mode shows only its own auto-hide tabs. The browser, slid in at the switch, is hidden with
// its tab, and the batch control panel's tab comes back while the panel itself stays hidden.
TEST_F(FrameInUse, ModeSwitchHidesAndShowsAutoHiddenPanesWithTheirMode)
{
    CMainFrame* frame = Frame();
    AutoHideManager* autoHide = frame->GetAutoHideManager();
    ASSERT_TRUE(frame->m_wndPictureBrowser->SetAutoHideMode(true));
    frame->m_wndModeTab->setCurrentIndex(MODE_BATCH);
    ASSERT_TRUE(frame->m_wndBatchControlPanel->SetAutoHideMode(true));
    frame->m_wndModeTab->setCurrentIndex(MODE_COLLAGE);
    autoHide->SlideIn(frame->m_wndPictureBrowser.get());
    ASSERT_TRUE(frame->m_wndPictureBrowser->isVisible());

    frame->m_wndModeTab->setCurrentIndex(MODE_BATCH);
    EXPECT_FALSE(frame->m_wndPictureBrowser->isVisible());
    EXPECT_FALSE(autoHide->TabOf(frame->m_wndPictureBrowser.get())->isVisible());
    // The left bar has no shown tab in batch mode, so it is hidden.
    EXPECT_FALSE(autoHide->Bar(Qt::LeftDockWidgetArea)->isVisible());
    EXPECT_TRUE(autoHide->TabOf(frame->m_wndBatchControlPanel.get())->isVisible());
    EXPECT_FALSE(frame->m_wndBatchControlPanel->isVisible()); // a tab, not slid in
    EXPECT_TRUE(frame->m_wndBatchPictureBrowser->isVisible());

    frame->m_wndModeTab->setCurrentIndex(MODE_COLLAGE);
    EXPECT_TRUE(autoHide->TabOf(frame->m_wndPictureBrowser.get())->isVisible());
    EXPECT_FALSE(frame->m_wndPictureBrowser->isVisible());
    EXPECT_FALSE(autoHide->TabOf(frame->m_wndBatchControlPanel.get())->isVisible());
    // The right bar may stay shown only while it still has tabs.
    EXPECT_FALSE(autoHide->Bar(Qt::RightDockWidgetArea)->isVisible() &&
                 autoHide->Bar(Qt::RightDockWidgetArea)->ShownTabCount() == 0);
    EXPECT_TRUE(frame->m_wndControlPanel->isVisible());
}

// The first frame saves its workspace; the second loads it. The auto-hidden control panel keeps
// its side and its 180-pixel extent. The batch list stays auto-hidden with its tab hidden in
// collage mode, and the never-pinned browser stays docked.
TEST_F(FrameInUse, AutoHiddenPanesSurviveARestart)
{
    {
        CMainFrame first;
        ASSERT_TRUE(first.LoadFrame(IDR_MAINFRAME, nullptr));
        first.ActivateFrame();
        ASSERT_TRUE(FramesQuiet());
        first.resizeDocks({first.m_wndControlPanel.get()}, {180}, Qt::Horizontal);
        ASSERT_TRUE(FramesQuiet());
        ASSERT_TRUE(first.m_wndControlPanel->SetAutoHideMode(true));
        first.m_wndModeTab->setCurrentIndex(MODE_BATCH);
        ASSERT_TRUE(first.m_wndBatchList->SetAutoHideMode(true));
        first.m_wndModeTab->setCurrentIndex(MODE_COLLAGE);
        // Slid in when saved; the second frame shows it only as a tab.
        first.GetAutoHideManager()->SlideIn(first.m_wndControlPanel.get());
        first.SaveWorkspaceState();
    }
    CMainFrame second;
    ASSERT_TRUE(second.LoadFrame(IDR_MAINFRAME, nullptr));
    second.ActivateFrame();
    ASSERT_TRUE(FramesQuiet());
    AutoHideManager* autoHide = second.GetAutoHideManager();
    EXPECT_TRUE(second.m_wndControlPanel->IsAutoHideMode());
    EXPECT_EQ(autoHide->SideOf(second.m_wndControlPanel.get()), Qt::RightDockWidgetArea);
    EXPECT_EQ(autoHide->ExtentOf(second.m_wndControlPanel.get()), 180);
    EXPECT_TRUE(autoHide->TabOf(second.m_wndControlPanel.get())->isVisible());
    EXPECT_FALSE(second.m_wndControlPanel->isVisible());
    EXPECT_TRUE(second.m_wndBatchList->IsAutoHideMode());
    EXPECT_FALSE(autoHide->TabOf(second.m_wndBatchList.get())->isVisible()); // other mode
    EXPECT_FALSE(second.m_wndPictureBrowser->IsAutoHideMode());

    ASSERT_TRUE(second.m_wndControlPanel->SetAutoHideMode(false));
    ASSERT_TRUE(FramesQuiet());
    EXPECT_EQ(second.dockWidgetArea(second.m_wndControlPanel.get()), Qt::RightDockWidgetArea);
    // Pinned back, it returns to the 180 pixels it had before pinning off.
    EXPECT_EQ(second.m_wndControlPanel->width(), 180);
}

// Saves an 870x640 workspace, then replaces only its auto-hide entry for each case. Every case
// must load at the same size, with all collage panes docked and visible and no auto-hide bar
// shown.
TEST_F(FrameInUse, WorkspaceWithoutOrWithDamagedAutoHideStillLoads)
{
    {
        CMainFrame first;
        ASSERT_TRUE(first.LoadFrame(IDR_MAINFRAME, nullptr));
        first.ActivateFrame();
        first.resize(870, 640);
        ASSERT_TRUE(FramesQuiet());
        first.SaveWorkspaceState();
    }
    QByteArray header;
    {
        QDataStream out(&header, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        // The header alone, as the "header only" case stores it.
        out << quint32(0x41484944) << quint32(1);
    }
    // One entry after the header: a count, the pane's name, its side, an extent of 150 and two
    // empty strings. Example: side 3 is Qt's left and right flags together, not one side.
    auto entry = [&](quint32 count, const QString& name, qint32 side) {
        QByteArray data = header;
        QDataStream out(&data, QIODevice::Append);
        out.setVersion(QDataStream::Qt_6_0);
        out << count << name << side << qint32(150) << QString() << QString();
        return data;
    };
    struct Case
    {
        const char* name;
        bool present;
        QByteArray data;
    };
    const Case cases[] = {
        {"no entry (an older workspace)", false, {}},
        {"random bytes", true, QByteArray("\x01\x02garbage\xff", 10)},
        {"header only", true, header},
        {"huge count", true, entry(1000000, "32705", Qt::RightDockWidgetArea)},
        {"unknown pane", true, entry(1, "4711", Qt::RightDockWidgetArea)},
        {"no such side", true, entry(1, "32705", 3)},
        {"truncated", true, entry(1, "32705", Qt::RightDockWidgetArea).left(20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            QSettings settings(QStringLiteral("DRAVIK Photo"), QStringLiteral("DRAVIK Photo"));
            // Removed for the case that stands for a workspace saved without an auto-hide entry.
            if (c.present)
                settings.setValue("Workspace/MainFrame/AutoHide", c.data);
            else
                settings.remove("Workspace/MainFrame/AutoHide");
        }
        CMainFrame frame;
        ASSERT_TRUE(frame.LoadFrame(IDR_MAINFRAME, nullptr));
        frame.ActivateFrame();
        ASSERT_TRUE(FramesQuiet());
        // The saved size still applies, so the rest of the workspace was read despite the bad
        // entry.
        EXPECT_EQ(frame.size(), QSize(870, 640));
        for (Pane* pane : frame.m_collagePanes) {
            EXPECT_FALSE(pane->IsAutoHideMode());
            EXPECT_TRUE(pane->isVisible());
        }
        for (Qt::DockWidgetArea side : {Qt::LeftDockWidgetArea, Qt::RightDockWidgetArea,
                                        Qt::TopDockWidgetArea, Qt::BottomDockWidgetArea})
            EXPECT_FALSE(frame.GetAutoHideManager()->Bar(side)->isVisible());
    }
}

// A pane moved to another side must keep a usable size. Across its side it needs at least min(own,
// a third of pane plus central extent); along it, at least min(own, a third of what the shown
// panes on that side share), and more than twice its caption. Example: the control panel (own 150)
// at the top, sharing 450 pixels with the central widget, needs 150.
TEST_F(FrameInUse, PaneDockedOnANewSideKeepsAUsableSize)
{
    CMainFrame* frame = Frame();
    struct Case
    {
        const char* name;
        DockingPane* pane;
        Qt::DockWidgetArea from;
        Qt::DockWidgetArea to;
        int own; // its initial extent
    };
    const Case cases[] = {
        {"Selection to the left", frame->m_wndSelection.get(), Qt::TopDockWidgetArea, Qt::LeftDockWidgetArea,
         100},
        {"Selection to the bottom", frame->m_wndSelection.get(), Qt::TopDockWidgetArea,
         Qt::BottomDockWidgetArea, 100},
        {"Picture Browser to the bottom", frame->m_wndPictureBrowser.get(), Qt::LeftDockWidgetArea,
         Qt::BottomDockWidgetArea, 200},
        {"Control Panel to the top", frame->m_wndControlPanel.get(), Qt::RightDockWidgetArea,
         Qt::TopDockWidgetArea, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = ExtentAcross(c.pane, c.from);
        frame->addDockWidget(c.to, c.pane);
        QWidget* central = frame->centralWidget();
        auto across = [&] { return ExtentAcross(c.pane, c.to); };
        auto least = [&] {
            return std::min(c.own,
                            (across() + (IsVertical(c.to) ? central->width() : central->height())) / 3);
        };
        auto lengthwise = [&] { return IsVertical(c.to) ? c.pane->height() : c.pane->width(); };
        // Along its side, shared with other panes.
        auto along = [&] {
            int sum = 0;
            for (QDockWidget* dock : frame->findChildren<QDockWidget*>()) {
                if (dock->isVisible() && frame->dockWidgetArea(dock) == c.to)
                    sum += IsVertical(c.to) ? dock->height() : dock->width();
            }
            return sum;
        };
        // The pane takes a usable size once the new side has placed it.
        ASSERT_TRUE(FramesQuiet());
        // Retried until the three conditions hold or WaitFor gives up.
        EXPECT_TRUE(support::WaitFor([&] {
            return across() >= least() && lengthwise() >= std::min(c.own, along() / 3) &&
                   lengthwise() > 2 * c.pane->Caption()->height();
        }));
        ASSERT_EQ(frame->dockWidgetArea(c.pane), c.to);
        EXPECT_GE(across(), least());
        // It shows more than its caption.
        EXPECT_GE(lengthwise(), std::min(c.own, along() / 3));
        EXPECT_GT(lengthwise(), 2 * c.pane->Caption()->height());
        // Put back on its old side at its old extent, so the next case starts from the same
        // layout.
        frame->addDockWidget(c.from, c.pane);
        frame->resizeDocks({c.pane}, {before}, IsVertical(c.from) ? Qt::Horizontal : Qt::Vertical);
        ASSERT_TRUE(FramesQuiet());
        EXPECT_TRUE(support::WaitFor([&] { return ExtentAcross(c.pane, c.from) == before; }));
        EXPECT_EQ(ExtentAcross(c.pane, c.from), before);
    }
}

// Shrunk to 40 pixels while floating, the Selection must not keep that height once docked again:
// it needs at least min(100, a third of its height plus the central widget's).
TEST_F(FrameInUse, PaneFloatedAndDockedAgainKeepsAUsableSize)
{
    CMainFrame* frame = Frame();
    BatchListPane* pane = frame->m_wndSelection.get();
    pane->setFloating(true);
    pane->resize(300, 40); // small while floating
    ASSERT_TRUE(FramesQuiet());
    pane->setFloating(false);
    ASSERT_TRUE(FramesQuiet());
    ASSERT_EQ(frame->dockWidgetArea(pane), Qt::TopDockWidgetArea);
    const int room = pane->height() + frame->centralWidget()->height();
    EXPECT_GE(pane->height(), std::min(100, room / 3));
    // Back to 100, the height other tests start from.
    frame->resizeDocks({pane}, {100}, Qt::Vertical);
}

TEST_F(FrameInUse, SlideAnimatesToItsPlaceAndOutOfSight)
{
    CMainFrame* frame = Frame();
    AutoHideManager* autoHide = frame->GetAutoHideManager();
    // A long wait before hiding: only the slide itself moves the pane here.
    const AutoHideManager::Timing quick = AutoHideManager::SetTiming({0, 100000, 60});
    // Polls a condition until it holds or WaitFor gives up.
    auto waitUntil = [](const std::function<bool()>& done) { return support::WaitFor(done); };
    ControlPane* pane = frame->m_wndControlPanel.get();
    ASSERT_TRUE(pane->SetAutoHideMode(true));
    autoHide->SlideIn(pane); // at once, before the strip has been laid out
    EXPECT_TRUE(pane->isVisible());
    ASSERT_TRUE(FramesQuiet());
    const QRect target = autoHide->SlideRect(pane);
    EXPECT_TRUE(waitUntil([&] { return pane->pos() == target.topLeft(); }))
        << pane->pos().x() << "," << pane->pos().y() << " vs " << target.x() << "," << target.y()
        << " visible " << pane->isVisible() << " slid " << (autoHide->SlidPane() == pane);
    // With true, the slid pane is cleared at once while the pane stays visible until its slide out
    // ends.
    autoHide->SlideOut(true);
    EXPECT_EQ(autoHide->SlidPane(), nullptr);
    EXPECT_TRUE(waitUntil([&] { return !pane->isVisible(); }));
    // Slid in again while the slide out still runs: it stays.
    autoHide->SlideIn(pane);
    autoHide->SlideOut(true);
    autoHide->SlideIn(pane);
    EXPECT_TRUE(waitUntil([&] { return pane->pos() == target.topLeft(); }));
    EXPECT_TRUE(pane->isVisible());
    autoHide->SlideOut(false);
    // Restores the timing in force before this test, the suite's zero delays.
    AutoHideManager::SetTiming(quick);
}

// For two looks: Next Pane moves the focus through the collage panes, and only the focused one is
// active. Its caption's pixel at (3,1) must match the look's activeTop within Near's tolerance,
// and an unfocused caption shows top.
TEST_F(FrameInUse, FocusedPaneDrawsItsCaptionInTheActiveColour)
{
    CMainFrame* frame = Frame();
    for (UINT look : {ID_VIEW_APPLOOK_WINDOWS_7, ID_VIEW_APPLOOK_OFF_2007_BLACK}) {
        SCOPED_TRACE(look);
        frame->OnCommand(look);
        const PaneCaption::Colours colours = LookStyle::ColoursFor(look).caption;
        frame->activateWindow();
        QApplication::setActiveWindow(frame);
        frame->GetActiveView()->setFocus();
        for (Pane* pane : frame->m_collagePanes)
            EXPECT_FALSE(pane->IsActivePane());
        QAction* next = frame->FindAccelerator(ID_NEXT_PANE);
        for (Pane* pane : frame->m_collagePanes) {
            next->trigger();
            for (Pane* other : frame->m_collagePanes)
                EXPECT_EQ(other->IsActivePane(), other == pane) << other->windowTitle().toStdString();
            // What the user sees: the caption's own pixels change colour.
            const QImage active = pane->Caption()->grab().toImage();
            EXPECT_TRUE(Near(active.pixelColor(3, 1), colours.activeTop))
                << active.pixelColor(3, 1).name().toStdString();
            EXPECT_EQ(pane->Caption()->Background(), colours.activeTop);
            EXPECT_EQ(pane->Caption()->TextColour(), colours.activeText);
        }
        // A click into a pane without controls of its own activates it too.
        Pane* clicked = frame->m_collagePanes.front();
        frame->GetActiveView()->setFocus();
        EXPECT_FALSE(clicked->IsActivePane());
        EXPECT_EQ(clicked->Caption()->Background(), colours.top);
        const QImage inactive = clicked->Caption()->grab().toImage();
        EXPECT_TRUE(Near(inactive.pixelColor(3, 1), colours.top))
            << inactive.pixelColor(3, 1).name().toStdString();
        // The pane's content widget, clicked at QTest's default position.
        QTest::mouseClick(clicked->widget(), Qt::LeftButton);
        EXPECT_TRUE(clicked->IsActivePane());
    }
    // Back to ID_VIEW_APPLOOK_WINDOWS_7 for the tests after.
    frame->OnCommand(ID_VIEW_APPLOOK_WINDOWS_7);
}

TEST_F(FrameInUse, LookEntriesAreOneRadioGroup)
{
    CMainFrame* frame = Frame();
    QActionGroup* group = nullptr;
    // The look ids, 205 to 218, without 219.
    for (UINT id : {205u, 206u, 207u, 208u, 209u, 210u, 215u, 216u, 217u, 218u}) {
        QAction* item = frame->FindMenuItem(id);
        // Updated first, so that the checks read the state the update leaves.
        UpdateMenuCommands(qobject_cast<QMenu*>(item->parent()), frame);
        ASSERT_NE(item->actionGroup(), nullptr) << id;
        EXPECT_TRUE(item->actionGroup()->isExclusive()) << id;
        if (!group)
            group = item->actionGroup();
        EXPECT_EQ(item->actionGroup(), group) << id; // both popups, one group
    }
    frame->OnCommand(ID_VIEW_APPLOOK_OFF_2007_AQUA);
    UpdateMenuCommands(qobject_cast<QMenu*>(frame->FindMenuItem(218)->parent()), frame);
    // After choosing 218, that item is the group's checked action.
    EXPECT_EQ(group->checkedAction(), frame->FindMenuItem(218));
    // The status bar entry is a check box, not part of the group.
    QAction* statusBar = frame->FindMenuItem(ID_VIEW_STATUS_BAR);
    UpdateMenuCommands(qobject_cast<QMenu*>(statusBar->parent()), frame);
    EXPECT_EQ(statusBar->actionGroup(), nullptr);
    EXPECT_TRUE(statusBar->isChecked());
    frame->OnCommand(ID_VIEW_APPLOOK_WINDOWS_7);
}

namespace {

// Where a pane auto-hidden on the left must show when slid in: from the strip
// to the view's far edge, from under the top bars down to the status bar.
void ExpectSlidInOverTheView(CMainFrame& frame, DockingPane* pane)
{
    // Checks that the slid pane fills the place SlideRect gives it and lies inside the frame over
    // the central widget.
    AutoHideManager* autoHide = frame.GetAutoHideManager();
    AutoHideBar* bar = autoHide->Bar(Qt::LeftDockWidgetArea);
    QWidget* central = frame.centralWidget();
    ASSERT_TRUE(pane->isVisible());
    EXPECT_EQ(autoHide->SlidPane(), pane);
    EXPECT_EQ(pane->geometry(), autoHide->SlideRect(pane));
    // Starts just right of the left strip and just below the rebar; its bottom is flush with the
    // central widget's.
    EXPECT_EQ(pane->x(), bar->geometry().right() + 1);
    EXPECT_EQ(pane->y(), frame.m_wndReBar->geometry().bottom() + 1);
    EXPECT_EQ(pane->geometry().bottom(), central->geometry().bottom());
    EXPECT_TRUE(frame.rect().contains(pane->geometry()));
    EXPECT_FALSE(pane->geometry().intersected(central->geometry()).isEmpty());
}

} // namespace

// Tabs the control panel with the Selection, floats it, pins the browser off, then docks the panel
// back with a double-click. The browser must still slide in over the view, both by hover and by
// click, and again in a frame started from the saved workspace.
TEST_F(FrameInUse, AutoHiddenPaneStaysReachableAfterOthersTabFloatAndDockAgain)
{
    ClearSettings();
    {
        CMainFrame first;
        ASSERT_TRUE(first.LoadFrame(IDR_MAINFRAME, nullptr));
        first.ActivateFrame();
        ASSERT_TRUE(FramesQuiet());
        AutoHideManager* autoHide = first.GetAutoHideManager();
        ControlPane* control = first.m_wndControlPanel.get();
        PictureSelectionPane* browser = first.m_wndPictureBrowser.get();
        // The Control Panel dropped onto the Selection: one tab group.
        first.tabifyDockWidget(first.m_wndSelection.get(), control);
        ASSERT_TRUE(FramesQuiet());
        QTest::mouseClick(control->Caption()->FloatButton(), Qt::LeftButton);
        ASSERT_TRUE(FramesQuiet());
        ASSERT_TRUE(control->isFloating());
        QTest::mouseClick(browser->Caption()->PinButton(), Qt::LeftButton);
        ASSERT_TRUE(FramesQuiet());
        ASSERT_TRUE(browser->IsAutoHideMode());
        // A double-click on the floating caption docks it back as a tab, once
        // the click has ended (QTest's double-click leaves the button down).
        QTest::mouseDClick(control->Caption(), Qt::LeftButton, {}, QPoint(20, 8));
        QTest::mouseRelease(control->Caption(), Qt::LeftButton, {}, QPoint(20, 8));
        ASSERT_TRUE(support::WaitFor([&] { return !control->isFloating(); }));
        ASSERT_TRUE(FramesQuiet());
        ASSERT_FALSE(control->isFloating());
        // Back as a tab of the Selection, not docked elsewhere.
        ASSERT_TRUE(first.tabifiedDockWidgets(control).contains(first.m_wndSelection.get()));

        first.activateWindow();
        QApplication::setActiveWindow(&first);
        Hover(autoHide->TabOf(browser), true);
        ASSERT_TRUE(FramesQuiet());
        ExpectSlidInOverTheView(first, browser);
        Hover(autoHide->TabOf(browser), false);
        ASSERT_TRUE(FramesQuiet());
        ASSERT_FALSE(browser->isVisible());
        QTest::mouseClick(autoHide->TabOf(browser), Qt::LeftButton);
        ASSERT_TRUE(FramesQuiet());
        ExpectSlidInOverTheView(first, browser);
        first.SaveWorkspaceState();
    }
    // Started again from what it saved.
    CMainFrame second;
    ASSERT_TRUE(second.LoadFrame(IDR_MAINFRAME, nullptr));
    second.ActivateFrame();
    ASSERT_TRUE(FramesQuiet());
    PictureSelectionPane* browser = second.m_wndPictureBrowser.get();
    ASSERT_TRUE(browser->IsAutoHideMode());
    EXPECT_TRUE(second.tabifiedDockWidgets(second.m_wndControlPanel.get()).contains(second.m_wndSelection.get()));
    Hover(second.GetAutoHideManager()->TabOf(browser), true);
    ASSERT_TRUE(FramesQuiet());
    ExpectSlidInOverTheView(second, browser);
}

// A floating control panel left partly below the screen comes back in the same place. A stored
// place out of reach is pulled into the available area's bottom-right corner at the same size, and
// one larger than the screen is cut to the available area. A stored value that is no rectangle
// must still meet the available area.
TEST_F(FrameInUse, FloatingPaneComesBackAboveTheFrameWhereAndAsLarge)
{
    ClearSettings();
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect available = screen->availableGeometry();
    // Partly below the screen's edge, as a user may leave it.
    const QRect left(available.x() + available.width() / 3, available.bottom() - 100, 420, 192);
    {
        CMainFrame first;
        ASSERT_TRUE(first.LoadFrame(IDR_MAINFRAME, nullptr));
        first.ActivateFrame();
        ASSERT_TRUE(FramesQuiet());
        ControlPane* control = first.m_wndControlPanel.get();
        QTest::mouseClick(control->Caption()->FloatButton(), Qt::LeftButton);
        control->setGeometry(left);
        ASSERT_TRUE(FramesQuiet());
        ASSERT_EQ(control->geometry(), left);
        first.SaveWorkspaceState();
    }
    struct Case
    {
        const char* name;
        QVariant stored; // replaces the stored place when valid
        QRect expected;
    };
    // 5000 pixels beyond the available area's bottom-right corner.
    const QRect off(available.right() + 5000, available.bottom() + 5000, 420, 192);
    // Example for "out of reach": x = right + 1 - 420 and y = bottom + 1 - 192, which puts the
    // 420x192 pane flush in the corner.
    const Case cases[] = {
        {"as left", {}, left},
        {"out of reach", off, QRect(available.right() + 1 - 420, available.bottom() + 1 - 192, 420, 192)},
        {"larger than the screen", QRect(available.x(), available.y(), 60000, 60000), available},
        {"not a place", QStringLiteral("garbage"), QRect()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stored.isValid()) {
            QSettings settings(QStringLiteral("DRAVIK Photo"), QStringLiteral("DRAVIK Photo"));
            settings.setValue("Workspace/MainFrame/Floating/32705", c.stored);
        }
        CMainFrame second;
        ControlPane* control = second.m_wndControlPanel.get();
        bool frameShownFirst = false; // when the pane last came on screen
        // At each Show of the pane, records whether the frame was already on screen; the last Show
        // decides.
        EventSpy spy(control, QEvent::Show, [&] {
            frameShownFirst = second.isVisible() && second.windowHandle() && second.windowHandle()->isVisible();
        });
        ASSERT_TRUE(second.LoadFrame(IDR_MAINFRAME, nullptr));
        second.ActivateFrame();
        ASSERT_TRUE(support::WaitFor([&] { return control->isVisible(); }));
        ASSERT_TRUE(FramesQuiet());
        EXPECT_TRUE(control->isFloating());
        EXPECT_TRUE(frameShownFirst) << "shown before the frame, it would come up beneath it";
        // A tool window, left to the window manager, with the frame as its transient parent.
        EXPECT_TRUE(control->windowFlags().testFlag(Qt::Tool));
        EXPECT_FALSE(control->windowFlags().testFlag(Qt::X11BypassWindowManagerHint));
        ASSERT_NE(control->windowHandle(), nullptr);
        EXPECT_EQ(control->windowHandle()->transientParent(), second.windowHandle());
        // "not a place" has no exact geometry to expect, only that the pane meets the available
        // area.
        if (c.expected.isValid())
            EXPECT_EQ(control->geometry(), c.expected);
        else
            EXPECT_TRUE(available.intersects(control->geometry()));
    }
}

// A 100-pixel drag of the separator right of the picture browser survives shrinking to 200x150 and
// growing back to 1280x775, twice. A frame started from a workspace saved while squeezed gets the
// sizes 200, 150 and 100 rather than the squeezed ones.
TEST_F(FrameInUse, SidePanesGetTheirSizesBackOnceTheFrameGrowsAgain)
{
    ClearSettings();
    auto sizes = [](CMainFrame& frame) {
        return std::vector<int>{frame.m_wndPictureBrowser->width(), frame.m_wndControlPanel->width(),
                                frame.m_wndSelection->height()};
    };
    // Resizes and waits until the frame has the size (or its least) and its panes are placed
    // in it.
    auto resizeTo = [](CMainFrame& frame, QSize size) {
        frame.resize(size);
        return support::WaitFor([&] {
            // expandedTo: a size below the frame's minimum is reached at the minimum. Example: a
            // request for 200x150 waits for the minimum when the minimum is larger.
            if (frame.size() != size.expandedTo(frame.minimumSize()))
                return false;
            frame.layout()->activate();
            return true;
        });
    };
    auto shrinkAndGrow = [&](CMainFrame& frame, QSize big) {
        // Fails as soon as either resize is not reached.
        return resizeTo(frame, QSize(200, 150)) && resizeTo(frame, big);
    };
    const QSize big(1280, 775);
    std::vector<int> given;
    {
        CMainFrame first;
        ASSERT_TRUE(first.LoadFrame(IDR_MAINFRAME, nullptr));
        first.ActivateFrame();
        ASSERT_TRUE(resizeTo(first, big));
        // The user drags the separator right of the picture browser 100 pixels to the right;
        // the frame learns the size from the drag's end.
        QDockWidget* browser = first.m_wndPictureBrowser.get();
        const int before = browser->width();
        // Two pixels right of the browser's right edge, at its vertical centre.
        const QPoint grip(browser->geometry().right() + 2, browser->geometry().center().y());
        auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
            // Moves carry no changing button but report the left one held; press and release carry
            // it.
            QMouseEvent e(type, at, first.mapToGlobal(at),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, {});
            QApplication::sendEvent(&first, &e);
        };
        send(QEvent::MouseButtonPress, grip, Qt::LeftButton);
        // Moved in two steps, each one waited for, so the pane follows the drag.
        send(QEvent::MouseMove, grip + QPoint(50, 0), Qt::LeftButton);
        ASSERT_TRUE(support::WaitFor([&] { return browser->width() == before + 50; }));
        send(QEvent::MouseMove, grip + QPoint(100, 0), Qt::LeftButton);
        ASSERT_TRUE(support::WaitFor([&] { return browser->width() == before + 100; }));
        send(QEvent::MouseButtonRelease, grip + QPoint(100, 0), Qt::NoButton);
        given = sizes(first);
        // The drag's full 100 pixels reached the browser.
        ASSERT_EQ(given[0], before + 100);
        ASSERT_TRUE(shrinkAndGrow(first, big));
        EXPECT_EQ(sizes(first), given);
        // Twice: what it got back is what it keeps.
        ASSERT_TRUE(shrinkAndGrow(first, big));
        EXPECT_EQ(sizes(first), given);
        // Left small: the saved workspace holds squeezed panes.
        ASSERT_TRUE(resizeTo(first, QSize(200, 150)));
        first.SaveWorkspaceState();
    }
    CMainFrame second;
    ASSERT_TRUE(second.LoadFrame(IDR_MAINFRAME, nullptr));
    second.ActivateFrame();
    // Nothing said what they had: the sizes they start with.
    ASSERT_TRUE(shrinkAndGrow(second, big));
    // The sizes the panes start with; they are also the "own" extents in
    // PaneDockedOnANewSideKeepsAUsableSize.
    EXPECT_EQ(sizes(second), (std::vector<int>{200, 150, 100}));
}
