// Pictures of the main frame for a person to look at, written only when
// DRAVIK_SCREENSHOT_DIR is set: every look's main window, about box, Open
// dialog type list and a floating pane; auto-hidden panes as tabs and slid
// in on both sides; the focused pane's caption; the look menu.

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLayout>
#include <QMenu>
#include <QSettings>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/CAboutDlg.h"
#include "app/CMainFrame.h"
#include "app/CZarnovaApp.h"
#include "app/DocumentLookup.h"
#include "browser/PictureSelectionPane.h"
#include "collage/BatchListPane.h"
#include "collage/ControlPane.h"
#include "framework/AutoHideManager.h"
#include "framework/CDocTemplate.h"
#include "framework/FileDialog.h"
#include "res/ResourceIds.h"
#include "support/Screenshots.h"
#include "support/Wait.h"

namespace {

// The look command ids the first loop applies through the frame's OnCommand; each id's pictures
// are saved under a "look-<id>-" prefix, so adding an id here adds one more set of files.
const unsigned kLooks[] = {205, 206, 207, 208, 209, 210, 215, 216, 217, 218, 219};

// The widget's window on screen and, for the frame, nothing of its auto-hide panes still to
// come and its docks placed: what a screenshot is to show.
bool ReadyToShoot(QWidget& widget)
{
    // The result is support::WaitFor's, so a window that never gets exposed, or a frame whose
    // auto-hide manager stays busy, makes the caller's ASSERT fail instead of grabbing a
    // half-drawn picture.
    return support::WaitFor([&] {
        QWidget* window = widget.window();
        // A window without a native handle, or one not yet exposed, has nothing on screen to grab.
        if (!window->windowHandle() || !window->windowHandle()->isExposed())
            return false;
        // Only the main frame has auto-hide panes and docks to settle; dialogs, popups and
        // floating panes are ready once exposed.
        if (auto* frame = qobject_cast<CMainFrame*>(window)) {
            // While the manager reports Busy, the poll keeps returning false, and WaitFor keeps
            // polling.
            if (frame->GetAutoHideManager() && frame->GetAutoHideManager()->Busy())
                return false;
            // activate() makes the layout place the docks now, so the grab shows their final
            // positions.
            if (frame->layout())
                frame->layout()->activate();
        }
        return true;
    });
}

// The main window InitInstance created, as a CMainFrame; qobject_cast gives null if it is of
// another type.
CMainFrame* Frame()
{
    return qobject_cast<CMainFrame*>(theApp.m_pMainWnd.data());
}

} // namespace

TEST(FrameScreenshots, EveryLookAndThePanesInUse)
{
    // Without the variable the test is skipped rather than failed, so ordinary runs write no
    // pictures.
    if (support::ScreenshotDir().isEmpty())
        GTEST_SKIP() << "DRAVIK_SCREENSHOT_DIR is not set";
    {
        // The braces destroy this QSettings before InitInstance runs; the cleared store makes
        // every run start from the default layout instead of a window state saved earlier.
        QSettings settings(QStringLiteral("DRAVIK Photo"), QStringLiteral("DRAVIK Photo"));
        settings.clear();
    }
    // SetTiming returns the previous timing, which is kept and put back at the end for whatever
    // runs next in the same process.
    const AutoHideManager::Timing timing = AutoHideManager::SetTiming({0, 0, 0});
    ASSERT_TRUE(theApp.InitInstance());
    CMainFrame* frame = Frame();
    // A fixed size makes every look's main picture the same size; the wait covers a resize that
    // the window system applies later.
    frame->resize(1000, 680);
    ASSERT_TRUE(support::WaitFor([&] { return frame->size() == QSize(1000, 680); }));
    ASSERT_TRUE(ReadyToShoot(*frame));

    for (unsigned look : kLooks) {
        const QString prefix = QStringLiteral("look-%1-").arg(look);
        // The look is applied as a menu command would apply it, before the frame is activated and
        // its view focused for the "main" picture.
        frame->OnCommand(look);
        frame->activateWindow();
        QApplication::setActiveWindow(frame);
        frame->GetActiveView()->setFocus();
        ASSERT_TRUE(ReadyToShoot(*frame));
        support::SaveScreenshot(*frame, prefix + "main");

        // A new about box in each pass is built after OnCommand, so it shows the current look; it
        // is destroyed at the end of the pass.
        CAboutDlg about(frame);
        about.show();
        ASSERT_TRUE(ReadyToShoot(about));
        support::SaveScreenshot(about, prefix + "about");
        about.hide();

        // The file dialog is set up from a two-filter request, the same way FileDialog code sets
        // it up elsewhere, so its type list shows those two entries.
        QFileDialog open(frame);
        FileDialogRequest request;
        request.title = "Open";
        request.filters = {{"PIC (*.pic)", {"*.pic"}}, {"All Files (*.*)", {"*"}}};
        SetUpFileDialog(open, request);
        open.resize(640, 420);
        open.show();
        ASSERT_TRUE(ReadyToShoot(open));
        support::SaveScreenshot(open, prefix + "open");
        // The type combo is found by object name; if the dialog has no child of that name, the
        // "open-types" picture is left out rather than failing.
        if (auto* types = open.findChild<QComboBox*>("fileTypeCombo")) {
            types->showPopup();
            // The popup list is a top-level window of its own, so the wait and the grab target the
            // view's window, not the combo.
            ASSERT_TRUE(ReadyToShoot(*types->view()->window()));
            support::SaveScreenshot(*types->view()->window(), prefix + "open-types");
            types->hidePopup();
        }
        open.hide();

        // Floating the control pane shows it as its own window at 220 by 360; docking it again and
        // giving it 150 pixels back lets the following pictures show the frame's usual layout.
        frame->m_wndControlPanel->setFloating(true);
        frame->m_wndControlPanel->resize(220, 360);
        ASSERT_TRUE(support::WaitFor([&] { return frame->m_wndControlPanel->size() == QSize(220, 360); }));
        ASSERT_TRUE(ReadyToShoot(*frame->m_wndControlPanel));
        support::SaveScreenshot(*frame->m_wndControlPanel, prefix + "floating");
        frame->m_wndControlPanel->setFloating(false);
        frame->resizeDocks({frame->m_wndControlPanel.get()}, {150}, Qt::Horizontal);
        ASSERT_TRUE(ReadyToShoot(*frame));

        // The focused pane's caption.
        frame->activateWindow();
        QApplication::setActiveWindow(frame);
        // Focusing the selection pane draws its caption as the focused one for the "focus"
        // picture.
        frame->m_wndSelection->setFocus();
        ASSERT_TRUE(ReadyToShoot(*frame));
        support::SaveScreenshot(*frame, prefix + "focus");
    }

    // Three of the looks also get auto-hide pictures: both side panes as edge tabs, then each slid
    // in.
    for (unsigned look : {219u, 216u, 208u}) {
        const QString prefix = QStringLiteral("autohide-%1-").arg(look);
        frame->OnCommand(look);
        AutoHideManager* autoHide = frame->GetAutoHideManager();
        frame->m_wndPictureBrowser->SetAutoHideMode(true);
        frame->m_wndControlPanel->SetAutoHideMode(true);
        ASSERT_TRUE(ReadyToShoot(*frame));
        support::SaveScreenshot(*frame, prefix + "tabs");
        frame->activateWindow();
        QApplication::setActiveWindow(frame);
        // The picture browser's slide-in is saved as "left-slid", and the control panel's as
        // "right-slid"; SlideOut and turning auto-hide off put the panes back before the next
        // look.
        autoHide->SlideIn(frame->m_wndPictureBrowser.get(), true);
        ASSERT_TRUE(ReadyToShoot(*frame));
        support::SaveScreenshot(*frame, prefix + "left-slid");
        autoHide->SlideIn(frame->m_wndControlPanel.get(), true);
        ASSERT_TRUE(ReadyToShoot(*frame));
        support::SaveScreenshot(*frame, prefix + "right-slid");
        autoHide->SlideOut(false);
        frame->m_wndPictureBrowser->SetAutoHideMode(false);
        frame->m_wndControlPanel->SetAutoHideMode(false);
        ASSERT_TRUE(ReadyToShoot(*frame));
    }

    // The Office 2007 blue look is applied first, so the menu pictures are taken in it.
    frame->OnCommand(ID_VIEW_APPLOOK_OFF_2007_BLUE);
    // The look menu is reached through the item's parents: the item's parent menu is the Office
    // 2007 submenu, and that menu's parent is the look menu.
    QAction* blue = frame->FindMenuItem(ID_VIEW_APPLOOK_OFF_2007_BLUE);
    auto* office = qobject_cast<QMenu*>(blue->parent());
    auto* looks = qobject_cast<QMenu*>(office->parent());
    // Both menus are popped up at fixed points of the frame, so the submenu appears to the right
    // of and below the look menu.
    looks->popup(frame->mapToGlobal(QPoint(120, 60)));
    ASSERT_TRUE(ReadyToShoot(*looks));
    support::SaveScreenshot(*looks, "look-menu");
    office->popup(frame->mapToGlobal(QPoint(320, 160)));
    ASSERT_TRUE(ReadyToShoot(*office));
    support::SaveScreenshot(*office, "look-menu-office2007");
    office->hide();
    looks->hide();

    // The frame is left in the Windows 7 look, and the timing is put back before the application
    // shuts down.
    frame->OnCommand(ID_VIEW_APPLOOK_WINDOWS_7);
    AutoHideManager::SetTiming(timing);
    theApp.ExitInstance();
    theApp.DestroyWindows();
}
