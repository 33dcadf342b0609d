/*
 * Starts the real application once and checks what the running program does: the start-up order,
 * the main window, menus, keys, looks, saved layouts, file opening, printing, the about box,
 * session saving and crash recovery. `StartedApp::SetUpTestSuite` runs `InitInstance` a single
 * time, recording each reported start-up step in `g_steps`, and every `TEST_F` case then works on
 * that same `theApp` and main frame, reached through `Frame()`. Tests drive the frame through
 * `OnCommand`, key presses sent by `Press`, and hooks that answer file dialogs, print dialogs,
 * message boxes and link opening in place of a user. Cases share documents and stored settings, so
 * several tidy up after themselves and `TearDown` puts collage mode back. The `Restart` test runs
 * its own cleared-settings start-up, save, shutdown and second start-up.
 */
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "app/CAboutDlg.h"
#include "app/CMainFrame.h"
#include "app/CZarnovaApp.h"
#include "app/DocumentLookup.h"
#include "app/LookStyle.h"
#include "app/ModeTabBar.h"
#include "app/UrlOpener.h"
#include "batch/BBatchListPane.h"
#include "batch/BControlPane.h"
#include "batch/HomePage.h"
#include "browser/BPictureSelectionPane.h"
#include "browser/PictureSelectionPane.h"
#include "collage/BatchListPane.h"
#include "collage/CZarnovaDoc.h"
#include "collage/CZarnovaView.h"
#include "collage/Canvas.h"
#include "collage/CollageHint.h"
#include "collage/ControlPane.h"
#include "common/BPane.h"
#include "common/IFrameServices.h"
#include "common/PaneHint.h"
#include "framework/AfxMessageBox.h"
#include "framework/AutosaveManager.h"
#include "framework/CContextMenuManager.h"
#include "framework/CDocTemplate.h"
#include "framework/CDocument.h"
#include "framework/CView.h"
#include "framework/DialogUnits.h"
#include "framework/FileDialog.h"
#include "framework/MenuResource.h"
#include "framework/ISessionManager.h"
#include "framework/PlatformIds.h"
#include "framework/SessionHandler.h"
#include "framework/WindowId.h"
#include "res/ResourceIds.h"
#include "framework/support/FrameworkTestSupport.h"
#include "support/Files.h"
#include "support/Pixels.h"
#include "support/ScopedHook.h"
#include "support/Wait.h"

namespace {

// Filled by the step recorder in the order start-up reports its steps, and compared whole by
// StartsUpInOrder; the recorder is removed at suite teardown so a later start-up cannot append to
// it.
std::vector<std::string> g_steps;

// Erases every stored key under the same pair of names LookIsWrittenBackAtStart reads, and syncs
// so the start-up that follows finds no saved look or layout.
void ClearSettings()
{
    QSettings settings(QStringLiteral("DRAVIK Photo"), QStringLiteral("DRAVIK Photo"));
    settings.clear();
    settings.sync();
}

// Null when the application holds no main window or it is not a CMainFrame; SetUpTestSuite asserts
// it is non-null before any test dereferences it.
CMainFrame* Frame()
{
    return qobject_cast<CMainFrame*>(theApp.m_pMainWnd.data());
}

// Sends a key to the main window as the user would (a window with no
// window manager is not active by itself).
void Press(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    window->activateWindow();
    QApplication::setActiveWindow(window);
    // The key goes to the focused widget when there is one, so a shortcut resolves from where
    // focus sits (a view or a pane's text field); otherwise the window itself receives it.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
    QTest::keyClick(target, key, modifiers);
}

// Spy pane that appends each OnUpdate call to a shared vector, so one test can see the order in
// which several panes were reached.
class RecordingBPane : public BPane
{
public:
    void OnUpdate(CView* pSender, LPARAM lHint) override { calls->push_back({this, pSender, lHint}); }
    struct Call
    {
        BPane* pane;
        CView* sender;
        LPARAM hint;
    };
    // Must point at a vector before OnUpdate runs; several spies share one vector so their calls
    // interleave in the order the frame makes them.
    std::vector<Call>* calls = nullptr;
};

// The look shown when the start-up made its first window's documents.
unsigned g_lookBeforeWindows = 0;

// All cases share one started application: start-up and shutdown happen once per suite, not per
// test.
class StartedApp : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        ClearSettings();
        // The recorder reads the current look at the moment the CollageTemplate step is reported,
        // which the expected order places before CreateNewFrame, so the value shows the look that
        // held before any window existed.
        CZarnovaApp::SetStepRecorder([](const char* step) {
            g_steps.emplace_back(step);
            if (g_steps.back() == "CollageTemplate")
                g_lookBeforeWindows = LookStyle::Current();
        });
        ASSERT_TRUE(theApp.InitInstance());
        ASSERT_NE(Frame(), nullptr);
        // Lets events queued during start-up be handled before the first test reads visibility or
        // geometry.
        QApplication::processEvents();
    }
    static void TearDownTestSuite()
    {
        // Shuts down the application, then destroys its windows; clearing the recorder afterwards
        // stops a later start-up from adding steps or overwriting g_lookBeforeWindows.
        theApp.ExitInstance();
        theApp.DestroyWindows();
        CZarnovaApp::SetStepRecorder({});
    }

protected:
    // Several tests switch to batch mode; without this a later test would begin with the batch
    // view active, while tests such as OpenUsesTheModesTypeAndLeavesTheTab assume collage is
    // shown.
    void TearDown() override
    {
        // Every test leaves the collage mode shown.
        if (Frame()->m_wndModeTab->currentIndex() != MODE_COLLAGE)
            Frame()->m_wndModeTab->setCurrentIndex(MODE_COLLAGE);
    }
};

} // namespace

TEST_F(StartedApp, StartsUpInOrder)
{
    // The exact sequence matters: both templates come before the frame, the saved state loads
    // before the frame is created, and the command line is parsed only after the frame exists,
    // followed by one document opened per template and then the window shown.
    const std::vector<std::string> expected = {"InitializeMagick",
                                               "GdiplusStartup",
                                               "InitCommonControlsEx",
                                               "CWinApp::InitInstance",
                                               "AfxOleInit",
                                               "EnableTaskbarInteraction",
                                               "GetVersionExW",
                                               "LoadStdProfileSettings",
                                               "InitContextMenuManager",
                                               "CollageTemplate",
                                               "BatchTemplate",
                                               "PreLoadState", // while the frame loads its saved state
                                               "CreateNewFrame",
                                               "ParseCommandLine",
                                               "OpenDocumentFile(collage)",
                                               "OpenDocumentFile(batch)",
                                               "ShowWindow"};
    EXPECT_EQ(g_steps, expected);

    EXPECT_TRUE(theApp.m_bHiColorIcons);
    // All six restart flags, each read by the code that carries it out.
    ASSERT_TRUE(theApp.m_autosave && theApp.m_session);
    EXPECT_TRUE(theApp.m_autosave->AutosavesAtInterval());
    EXPECT_TRUE(theApp.m_autosave->IsTimerRunning()) << "nothing to offer: the timer runs";
    EXPECT_TRUE(theApp.m_autosave->RestoresAutosavedFiles());
    EXPECT_TRUE(theApp.m_autosave->ReopensPreviousFiles());
    EXPECT_TRUE(theApp.m_session->Restarts());
    EXPECT_TRUE(theApp.m_session->SavesAtSessionEnd());
    EXPECT_TRUE(theApp.m_session->ReopensPreviousFiles());
    EXPECT_EQ(theApp.m_strAppID, "Zarnova.AppID.NoVersion");
    EXPECT_EQ(theApp.GetRegistryKey(), "DRAVIK Photo");
    // Its own name, not the process's.
    QCoreApplication::setApplicationName("other");
    EXPECT_EQ(theApp.GetAppName(), "DRAVIK Photo");
    QCoreApplication::setApplicationName("DRAVIK Photo");
    EXPECT_EQ(QGuiApplication::desktopFileName(), "dravik-photo");
    EXPECT_EQ(theApp.m_osVersion.dwOSVersionInfoSize, 284u);
    EXPECT_FALSE(theApp.m_bTaskbarInteraction);

    // Both templates, in order, with their strings; one document each.
    const auto& templates = theApp.GetTemplates();
    ASSERT_EQ(templates.size(), 2u);
    EXPECT_EQ(templates[0]->GetResourceID(), 128u);
    // The doc strings are newline-separated fields; the fourth is the filter text the Open dialog
    // shows (checked in OpenUsesTheModesTypeAndLeavesTheTab) and the fifth is the extension
    // FindDocTemplate matches.
    EXPECT_EQ(templates[0]->GetDocStrings(),
              "DRAVIK Photo\n\nDRAVIK Photo\nPIC (*.pic)\n.pic\nZarnova.Document\nZarnova.Document");
    EXPECT_EQ(templates[1]->GetResourceID(), 129u);
    EXPECT_EQ(templates[1]->GetDocStrings(),
              "Tolvane\n\nTolvane\nTolvane Files (*.tqx)\n.tqx\nTolvane.Document\nTolvane.Document");
    EXPECT_NE(templates[0]->GetDocument(), nullptr);
    EXPECT_NE(templates[1]->GetDocument(), nullptr);

    // The "Edit" popup is registered with the context-menu manager.
    UINT resId = 0;
    // The lookup also reports the resource id the popup was registered under, through resId.
    const MenuItems* edit = theApp.GetContextMenuManager()->GetMenuByName("Edit", &resId);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(resId, 119u);
}

TEST_F(StartedApp, FindDocTemplateIsExact)
{
    const auto& templates = theApp.GetTemplates();
    EXPECT_EQ(FindDocTemplate(".pic"), templates[0].get());
    EXPECT_EQ(FindDocTemplate(".tqx"), templates[1].get());
    // Matching is exact: a different case, a missing dot, a trailing space, an empty string and an
    // unregistered extension all give null.
    for (const char* ext : {".PIC", ".Tqx", "pic", ".pic ", "", ".jpg"})
        EXPECT_EQ(FindDocTemplate(ext), nullptr) << ext;
    EXPECT_EQ(FindDocument(".pic"), templates[0]->GetDocument());
    // FindDocument is as case-sensitive as FindDocTemplate.
    EXPECT_EQ(FindDocument(".TQX"), nullptr);
}

TEST_F(StartedApp, MainWindowAfterStartUp)
{
    CMainFrame* frame = Frame();
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->m_nMode, MODE_COLLAGE);
    EXPECT_EQ(frame->windowTitle(), "Untitled - DRAVIK Photo");
    EXPECT_FALSE(frame->windowIcon().isNull());
    EXPECT_EQ(theApp.m_nAppLook, 219u); // no setting yet
    EXPECT_EQ(LookStyle::Current(), 219u);
    EXPECT_EQ(IFrameServices::Get(), frame);
    // First start: a window that fits the screen, not the bare minimum.
    const QRect screen = frame->screen()->availableGeometry();
    // The window must lie inside the available screen area and be wider than three quarters of it;
    // on a 1920-pixel-wide area that means more than 1440 pixels.
    EXPECT_TRUE(screen.contains(frame->geometry())) << frame->width() << "x" << frame->height();
    EXPECT_GT(frame->width(), screen.width() * 3 / 4);

    // Both views are found by control id; only the collage view is visible, because start-up shows
    // collage mode.
    CView* collageView = qobject_cast<CView*>(frame->GetDlgItem(AFX_IDW_PANE_FIRST));
    CView* batchView = qobject_cast<CView*>(frame->GetDlgItem(IDW_BATCH_VIEW));
    ASSERT_TRUE(collageView && batchView);
    EXPECT_EQ(collageView->GetDocument(), FindDocument(".pic"));
    EXPECT_EQ(batchView->GetDocument(), FindDocument(".tqx"));
    EXPECT_EQ(frame->GetActiveView(), collageView);
    EXPECT_TRUE(collageView->isVisible());
    EXPECT_FALSE(batchView->isVisible());

    struct PaneCase
    {
        QDockWidget* pane;
        UINT id;
        const char* caption;
        Qt::DockWidgetArea side;
        bool visible;
    };
    // Each row gives the pane, its control id, caption, dock side and initial visibility; the
    // batch panes start hidden because collage mode is shown.
    const PaneCase panes[] = {
        {frame->m_wndPictureBrowser.get(), 32701, "Picture Browser", Qt::LeftDockWidgetArea, true},
        {frame->m_wndControlPanel.get(), 32705, "Control Panel", Qt::RightDockWidgetArea, true},
        {frame->m_wndSelection.get(), 32700, "Selection", Qt::TopDockWidgetArea, true},
        {frame->m_wndBatchPictureBrowser.get(), 22700, "Picture Browser", Qt::LeftDockWidgetArea, false},
        {frame->m_wndBatchControlPanel.get(), 22705, "Control Panel", Qt::RightDockWidgetArea, false},
        {frame->m_wndBatchList.get(), 22701, "Batch List", Qt::TopDockWidgetArea, false},
    };
    for (const PaneCase& c : panes) {
        // The object name is the decimal id, which is how GetDlgItem finds the pane on the next
        // line.
        EXPECT_EQ(c.pane->objectName(), QString::number(c.id));
        EXPECT_EQ(frame->GetDlgItem(c.id), c.pane);
        EXPECT_EQ(c.pane->windowTitle(), c.caption);
        EXPECT_EQ(frame->dockWidgetArea(c.pane), c.side) << c.id;
        EXPECT_EQ(c.pane->isVisible(), c.visible) << c.id;
        // No pane offers a close button, so the user cannot lose one; panes are shown or hidden
        // only by mode switches.
        EXPECT_FALSE(c.pane->features().testFlag(QDockWidget::DockWidgetClosable)) << c.id;
    }
    // Initial sizes; left and right panes run the full height beside the top pane.
    EXPECT_EQ(frame->m_wndPictureBrowser->width(), 200);
    EXPECT_EQ(frame->m_wndControlPanel->width(), 150);
    EXPECT_EQ(frame->m_wndSelection->height(), 100);
    // The left pane's top is at or above the top pane's top, and the top pane starts right of the
    // left pane, so the side panes span the full height.
    EXPECT_LE(frame->m_wndPictureBrowser->geometry().top(), frame->m_wndSelection->geometry().top());
    EXPECT_GE(frame->m_wndSelection->geometry().left(), frame->m_wndPictureBrowser->geometry().right());

    // Panes know their mode's document before their content exists.
    for (Pane* pane : frame->m_collagePanes)
        EXPECT_EQ(pane->m_pDocument, FindDocument(".pic"));
    for (BPane* pane : frame->m_batchPanes)
        EXPECT_EQ(pane->m_pDocument, FindDocument(".tqx"));
    // Vector order is the order F6 visits the panes (F6MovesAroundTheModesPanes builds its ring
    // from these vectors).
    EXPECT_EQ(frame->m_collagePanes,
              (std::vector<Pane*>{frame->m_wndPictureBrowser.get(), frame->m_wndSelection.get(),
                                  frame->m_wndControlPanel.get()}));
    EXPECT_EQ(frame->m_batchPanes,
              (std::vector<BPane*>{frame->m_wndBatchPictureBrowser.get(), frame->m_wndBatchControlPanel.get(),
                                   frame->m_wndBatchList.get()}));

    // The tab strip.
    ModeTabBar* tabs = frame->m_wndModeTab;
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), "Zarnova");
    EXPECT_EQ(tabs->tabText(1), "Tolvane");
    // The strip is the first tab's height plus 4 pixels; LookCommandsApplyCheckAndRemember checks
    // that this holds after each look change.
    EXPECT_EQ(tabs->height(), tabs->tabRect(0).height() + 4);
    EXPECT_EQ(frame->GetDlgItem(IDC_MODE_TAB), tabs);

    // Status bar: message pane and the three lock keys.
    EXPECT_TRUE(frame->m_wndStatusBar->isVisible());
    // The three lock-key indicators are the labels named lockIndicator.
    EXPECT_EQ(frame->m_wndStatusBar->findChildren<QLabel*>("lockIndicator").size(), 3);
    // Going through IFrameServices shows that the interface reaches the same status bar as the
    // frame.
    IFrameServices::Get()->SetStatusText("Converting photo.jpg");
    EXPECT_EQ(frame->m_wndStatusBar->currentMessage(), "Converting photo.jpg");
}

TEST_F(StartedApp, MenusHaveTheirItemsAndIds)
{
    CMainFrame* frame = Frame();
    QStringList titles;
    for (QAction* top : frame->m_wndMenuBar->actions())
        titles << top->text();
    EXPECT_EQ(titles, (QStringList{"&File", "&View", "&Help"}));

    struct Item
    {
        UINT id;
        const char* text;
    };
    // Each menu item's id and text; the part after the tab is the shortcut shown beside the item.
    const Item items[] = {
        {57600, "&New\tCtrl+N"},
        {57601, "&Open...\tCtrl+O"},
        {57603, "&Save\tCtrl+S"},
        {57604, "Save &As..."},
        {57665, "E&xit"},
        {59393, "&Status Bar"},
        {205, "Windows &2000"},
        {206, "Office &XP"},
        {207, "&Windows XP"},
        {208, "Office 200&3"},
        {209, "Visual Studio 200&5"},
        {210, "Visual Studio 200&8"},
        {215, "&Blue Style"},
        {216, "B&lack Style"},
        {217, "&Silver Style"},
        {218, "&Aqua Style"},
        {57664, "&About DRAVIK Photo..."},
    };
    for (const Item& item : items) {
        QAction* action = frame->FindMenuItem(item.id);
        ASSERT_NE(action, nullptr) << item.id;
        EXPECT_EQ(action->text(), item.text);
        // Runs the enable and check update a menu performs when it opens; without it, isEnabled
        // would only show whatever state the action last had.
        UpdateMenuCommands(qobject_cast<QMenu*>(action->parent()), frame); // as the menu opens
        EXPECT_TRUE(action->isEnabled()) << item.id;
    }
    // The start-up default look 219 has no menu item of its own.
    EXPECT_EQ(frame->FindMenuItem(219), nullptr);
    EXPECT_EQ(frame->FindMenuItem(ID_EDIT_COPY), nullptr); // no Edit menu
    // Item 215 sits in a submenu of its own, while item 205 sits directly in the Application Look
    // menu.
    auto* office2007 = qobject_cast<QMenu*>(frame->FindMenuItem(215)->parent());
    ASSERT_NE(office2007, nullptr);
    EXPECT_EQ(office2007->menuAction()->text(), "Office 200&7");
    auto* looks = qobject_cast<QMenu*>(frame->FindMenuItem(205)->parent());
    ASSERT_NE(looks, nullptr);
    EXPECT_EQ(looks->menuAction()->text(), "&Application Look");
}

TEST_F(StartedApp, TabSwitchesModeViewPanesAndNew)
{
    CMainFrame* frame = Frame();
    CDocument* collageDoc = FindDocument(".pic");
    CDocument* batchDoc = FindDocument(".tqx");
    // Custom titles make a reset visible, because New sets the title back to Untitled.
    collageDoc->SetTitle("collage");
    batchDoc->SetTitle("batch");

    // Setting the tab index is enough to switch mode; the frame follows the tab strip's change.
    frame->m_wndModeTab->setCurrentIndex(MODE_BATCH);
    EXPECT_EQ(frame->m_nMode, MODE_BATCH);
    CView* batchView = qobject_cast<CView*>(frame->GetDlgItem(IDW_BATCH_VIEW));
    EXPECT_EQ(frame->GetActiveView(), batchView);
    EXPECT_TRUE(batchView->isVisible());
    EXPECT_FALSE(frame->GetDlgItem(AFX_IDW_PANE_FIRST)->isVisible());
    for (Pane* pane : frame->m_collagePanes)
        EXPECT_FALSE(pane->isVisible()) << pane->windowTitle().toStdString();
    for (BPane* pane : frame->m_batchPanes)
        EXPECT_TRUE(pane->isVisible()) << pane->windowTitle().toStdString();

    // New resets the batch document only.
    Press(frame, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(batchDoc->GetTitle(), "Untitled");
    EXPECT_EQ(collageDoc->GetTitle(), "collage");

    frame->m_wndModeTab->setCurrentIndex(MODE_COLLAGE);
    EXPECT_EQ(frame->m_nMode, MODE_COLLAGE);
    EXPECT_TRUE(frame->GetDlgItem(AFX_IDW_PANE_FIRST)->isVisible());
    EXPECT_FALSE(batchView->isVisible());
    for (Pane* pane : frame->m_collagePanes)
        EXPECT_TRUE(pane->isVisible());
    for (BPane* pane : frame->m_batchPanes)
        EXPECT_FALSE(pane->isVisible());
    // Calling the command directly has the same effect as Ctrl+N; in collage mode it resets the
    // collage document.
    frame->OnCommand(ID_FILE_NEW);
    EXPECT_EQ(collageDoc->GetTitle(), "Untitled");
}

TEST_F(StartedApp, OpenUsesTheModesTypeAndLeavesTheTab)
{
    CMainFrame* frame = Frame();
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.tqx");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    std::vector<FileDialogRequest> requests;
    // Records every dialog request and answers each with the same path and filter index 0, as if
    // the user picked it.
    ScopedFileDialogHook hook([&](const FileDialogRequest& request) -> std::optional<FileDialogResult> {
        requests.push_back(request);
        return FileDialogResult{path, 0};
    });
    // Although collage mode offers the collage filter first, the chosen .tqx file goes to the
    // batch document by its extension, and the tab stays on collage.
    frame->OnCommand(ID_FILE_OPEN); // collage mode shown
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, "Open");
    EXPECT_TRUE(requests[0].open);
    EXPECT_TRUE(requests[0].fileMustExist);
    ASSERT_EQ(requests[0].filters.size(), 2u);
    EXPECT_EQ(requests[0].filters[0].text, "PIC (*.pic)");
    EXPECT_EQ(requests[0].filters[1].text, "All Files (*.*)");
    // The batch document took the file; the collage stays on screen.
    EXPECT_EQ(QFileInfo(FindDocument(".tqx")->GetPathName()), QFileInfo(path));
    EXPECT_EQ(frame->m_nMode, MODE_COLLAGE);
    EXPECT_TRUE(frame->GetDlgItem(AFX_IDW_PANE_FIRST)->isVisible());
    EXPECT_FALSE(frame->GetDlgItem(IDW_BATCH_VIEW)->isVisible());

    frame->m_wndModeTab->setCurrentIndex(MODE_BATCH);
    // In batch mode the first filter is the batch type, so the filter order follows the mode
    // shown.
    frame->OnCommand(ID_FILE_OPEN);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].filters[0].text, "Tolvane Files (*.tqx)");
}

TEST_F(StartedApp, OpenCancelledDoesNothing)
{
    CDocument* batchDoc = FindDocument(".tqx");
    const QString before = batchDoc->GetPathName();
    // An empty optional stands for a cancelled dialog, so the document's path must stay the same.
    ScopedFileDialogHook hook([](const FileDialogRequest&) { return std::optional<FileDialogResult>{}; });
    Frame()->OnCommand(ID_FILE_OPEN);
    EXPECT_EQ(batchDoc->GetPathName(), before);
}

TEST_F(StartedApp, LookCommandsApplyCheckAndRemember)
{
    CMainFrame* frame = Frame();
    // Each look command applies the style, sets theApp.m_nAppLook and stores the value under
    // ApplicationLook.
    for (UINT id : {216u, 205u, 218u, 210u}) {
        frame->OnCommand(id);
        EXPECT_EQ(theApp.m_nAppLook, id);
        EXPECT_EQ(LookStyle::Current(), id);
        EXPECT_EQ(theApp.GetProfileInt(QString(), "ApplicationLook", 0), static_cast<int>(id));
        // Exactly one of the ten look items is checked after each command: the one just chosen.
        for (UINT other : {205u, 206u, 207u, 208u, 209u, 210u, 215u, 216u, 217u, 218u}) {
            QAction* item = frame->FindMenuItem(other);
            UpdateMenuCommands(qobject_cast<QMenu*>(item->parent()), frame);
            EXPECT_EQ(item->isChecked(), other == id) << id << " " << other;
        }
        // Tab height is rechecked because a new look can change the tab's own height.
        EXPECT_EQ(frame->m_wndModeTab->height(), frame->m_wndModeTab->tabRect(0).height() + 4) << id;
    }
}

// The look is set before the first window exists: set over existing widgets,
// a style and a style sheet re-polish every one of them.
TEST_F(StartedApp, LookIsSetBeforeAnyWindow)
{
    // The value captured at the CollageTemplate step, before any window was created.
    EXPECT_EQ(g_lookBeforeWindows, static_cast<unsigned>(ID_VIEW_APPLOOK_WINDOWS_7));
    EXPECT_EQ(theApp.m_nAppLook, static_cast<UINT>(ID_VIEW_APPLOOK_WINDOWS_7));
    EXPECT_EQ(LookStyle::Current(), static_cast<unsigned>(ID_VIEW_APPLOOK_WINDOWS_7));
    // The application-wide style sheet is the one the current look provides.
    EXPECT_EQ(qApp->styleSheet(), LookStyle(ID_VIEW_APPLOOK_WINDOWS_7).StyleSheet());
    // A widget polished under a style sheet takes its parent's font: the
    // batch pages, made before they are placed, keep the dialog font all the same.
    const auto* home = Frame()->findChild<HomePage*>();
    ASSERT_NE(home, nullptr);
    const QFont dialogFont = DialogUnits::DialogFont();
    // Only direct children of the home page are checked; each must keep the dialog font's point
    // size.
    for (const QWidget* control : home->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        EXPECT_EQ(control->font().pointSizeF(), dialogFont.pointSizeF())
            << control->metaObject()->className();
}

// Settings without a look: the start-up shows look 219 and writes it down.
TEST_F(StartedApp, LookIsWrittenBackAtStart)
{
    // Reads the settings store directly rather than through theApp, to show the value actually
    // reached storage.
    QSettings stored(QStringLiteral("DRAVIK Photo"), QStringLiteral("DRAVIK Photo"));
    EXPECT_EQ(stored.value(QStringLiteral("ApplicationLook")).toInt(), 219);
}

TEST_F(StartedApp, UnknownLookGivesOffice2007AndIsKeptUnchanged)
{
    // Sets a known look first so the shown style after the next frame loads is predictable.
    Frame()->OnCommand(ID_VIEW_APPLOOK_OFF_2007_SILVER);
    // 212 is not among the look items checked in MenusHaveTheirItemsAndIds.
    theApp.WriteProfileInt(QString(), "ApplicationLook", 212);
    {
        // Loading another frame reads the stored look again: theApp.m_nAppLook takes 212, the
        // shown style is the silver one, and the stored 212 is not rewritten.
        CMainFrame other;
        ASSERT_TRUE(other.LoadFrame(IDR_MAINFRAME, nullptr));
        EXPECT_EQ(theApp.m_nAppLook, 212u);
        EXPECT_EQ(LookStyle::Current(), ID_VIEW_APPLOOK_OFF_2007_SILVER);
        EXPECT_EQ(theApp.GetProfileInt(QString(), "ApplicationLook", 0), 212);
    }
    // Restores the look that LookIsSetBeforeAnyWindow and later cases expect.
    Frame()->OnCommand(ID_VIEW_APPLOOK_WINDOWS_7);
}

TEST_F(StartedApp, WorkspaceIsRestoredThenTheTabsModeShown)
{
    {
        // The first frame is saved and destroyed inside this block, so the second frame can only
        // learn its layout from what SaveWorkspaceState stored.
        CMainFrame first;
        ASSERT_TRUE(first.LoadFrame(IDR_MAINFRAME, nullptr));
        first.ActivateFrame();
        // Batch mode is showing when the state is saved.
        first.m_wndModeTab->setCurrentIndex(MODE_BATCH); // batch panes showing at exit
        first.resize(900, 650);
        // Widens the batch browser on the left to 260 pixels before saving.
        first.resizeDocks({first.m_wndBatchPictureBrowser.get()}, {260}, Qt::Horizontal);
        QApplication::processEvents();
        first.SaveWorkspaceState();
    }
    CMainFrame second;
    ASSERT_TRUE(second.LoadFrame(IDR_MAINFRAME, nullptr));
    second.ActivateFrame();
    QApplication::processEvents();
    EXPECT_EQ(second.size(), QSize(900, 650));
    // The restored frame opens in collage mode even though batch was showing at save, and the
    // 260-pixel width carries over to the collage browser on the same side.
    EXPECT_EQ(second.m_nMode, MODE_COLLAGE);
    for (Pane* pane : second.m_collagePanes)
        EXPECT_TRUE(pane->isVisible());
    for (BPane* pane : second.m_batchPanes)
        EXPECT_FALSE(pane->isVisible());
    EXPECT_EQ(second.m_wndPictureBrowser->width(), 260); // the left side keeps its extent
}

TEST_F(StartedApp, AcceleratorTable)
{
    CMainFrame* frame = Frame();
    struct Accel
    {
        QKeyCombination keys;
        UINT id;
    };
    // Fourteen key bindings; some ids appear twice, so FindAccelerator must return one action that
    // carries both keys.
    const Accel table[] = {
        {Qt::CTRL | Qt::Key_N, 57600},        {Qt::CTRL | Qt::Key_O, 57601},
        {Qt::CTRL | Qt::Key_S, 57603},        {Qt::CTRL | Qt::Key_P, 57607},
        {Qt::CTRL | Qt::Key_Z, 57643},        {Qt::CTRL | Qt::Key_X, 57635},
        {Qt::CTRL | Qt::Key_C, 57634},        {Qt::CTRL | Qt::Key_V, 57637},
        {Qt::ALT | Qt::Key_Backspace, 57643}, {Qt::SHIFT | Qt::Key_Delete, 57635},
        {Qt::CTRL | Qt::Key_Insert, 57634},   {Qt::SHIFT | Qt::Key_Insert, 57637},
        {QKeyCombination(Qt::Key_F6), 57680}, {Qt::SHIFT | Qt::Key_F6, 57681},
    };
    int count = 0;
    for (const Accel& a : table) {
        QAction* action = frame->FindAccelerator(a.id);
        ASSERT_NE(action, nullptr) << a.id;
        EXPECT_TRUE(action->shortcuts().contains(QKeySequence(a.keys))) << a.id;
        ++count;
    }
    // Reaches 14 only if no assertion stopped the loop early.
    EXPECT_EQ(count, 14);
    // After the state update, the four ids that each have two keys are disabled and the rest are
    // enabled.
    frame->UpdateCommandStates();
    for (UINT id : {57643u, 57635u, 57634u, 57637u})
        EXPECT_FALSE(frame->FindAccelerator(id)->isEnabled()) << id;
    for (UINT id : {57600u, 57601u, 57603u, 57607u, 57680u, 57681u})
        EXPECT_TRUE(frame->FindAccelerator(id)->isEnabled()) << id;

    // A text field in a pane keeps its own editing keys.
    auto* edit = new QLineEdit(frame->m_wndControlPanel->widget());
    edit->show();
    frame->activateWindow();
    QApplication::setActiveWindow(frame);
    edit->setFocus();
    QTest::keyClicks(edit, "abc");
    // Ctrl+A, Ctrl+X and Ctrl+Z are handled by the line edit itself: the text is cut and then
    // restored by its own undo, not by the frame's disabled commands.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "");
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "abc");
    delete edit;
}

TEST_F(StartedApp, CtrlPPrintsTheActiveView)
{
    CMainFrame* frame = Frame();
    int dialogs = 0;
    // Replaces the print dialog for the test's scope; returning false cancels, so no printer is
    // needed and each Ctrl+P counts one dialog.
    support::ScopedHook hook(&CView::SetPrintDialogHook, [&](QPrinter&, CPrintInfo&) {
        ++dialogs;
        return false; // cancelled
    });
    // Focus goes to the active view first so Ctrl+P is handled from that view.
    frame->GetActiveView()->setFocus();
    Press(frame, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(dialogs, 1);
    frame->m_wndModeTab->setCurrentIndex(MODE_BATCH);
    frame->GetActiveView()->setFocus();
    Press(frame, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(dialogs, 2);
}

TEST_F(StartedApp, F6MovesAroundTheModesPanes)
{
    CMainFrame* frame = Frame();
    // The pane holding the focus, else the view: panes hold views of their own.
    auto focusIn = []() -> QWidget* {
        QWidget* view = nullptr;
        for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
            if (qobject_cast<QDockWidget*>(w))
                return w;
            if (!view && qobject_cast<CView*>(w))
                view = w;
        }
        return view;
    };
    for (int mode : {MODE_COLLAGE, MODE_BATCH}) {
        frame->m_wndModeTab->setCurrentIndex(mode);
        // The ring is the active view followed by the mode's panes in vector order.
        std::vector<QWidget*> ring = {frame->GetActiveView()};
        if (mode == MODE_COLLAGE)
            ring.insert(ring.end(), frame->m_collagePanes.begin(), frame->m_collagePanes.end());
        else
            ring.insert(ring.end(), frame->m_batchPanes.begin(), frame->m_batchPanes.end());
        frame->activateWindow();
        QApplication::setActiveWindow(frame);
        frame->GetActiveView()->setFocus();
        ASSERT_EQ(focusIn(), ring[0]);
        // Runs ring.size() presses so the last one wraps back: with four entries, presses 1 to 3
        // reach the panes and press 4 returns to the view.
        for (std::size_t step = 1; step <= ring.size(); ++step) {
            Press(frame, Qt::Key_F6);
            EXPECT_EQ(focusIn(), ring[step % ring.size()]) << mode << " step " << step;
        }
        // After the full loop focus is on the view; Shift+F6 then steps backward to the last pane,
        // and again to the one before it.
        Press(frame, Qt::Key_F6, Qt::ShiftModifier);
        EXPECT_EQ(focusIn(), ring.back()) << mode;
        Press(frame, Qt::Key_F6, Qt::ShiftModifier);
        EXPECT_EQ(focusIn(), ring[ring.size() - 2]) << mode;
    }
}

TEST_F(StartedApp, UpdateBatchPanesReachesEveryBatchPaneInOrder)
{
    CMainFrame* frame = Frame();
    std::vector<RecordingBPane::Call> calls;
    RecordingBPane spies[3];
    const std::vector<BPane*> saved = frame->m_batchPanes;
    // The null entry checks that UpdateBatchPanes skips empty slots; three spies produce three
    // calls.
    frame->m_batchPanes = {&spies[0], nullptr, &spies[1], &spies[2]};
    for (RecordingBPane& spy : spies)
        spy.calls = &calls;
    IFrameServices::Get()->UpdateBatchPanes(PANE_HINT_REMOVE_ALL);
    // The real panes are restored before any assertion, so a failing ASSERT cannot leave the spies
    // in the frame.
    frame->m_batchPanes = saved;
    ASSERT_EQ(calls.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(calls[i].pane, &spies[i]);
        EXPECT_EQ(calls[i].sender, nullptr);
        EXPECT_EQ(calls[i].hint, PANE_HINT_REMOVE_ALL);
    }
    // The real panes take every code.
    for (int hint : {PANE_HINT_ADD_CURRENT, PANE_HINT_REMOVE_SELECTED, PANE_HINT_REMOVE_ALL})
        frame->UpdateBatchPanes(hint);
}

TEST_F(StartedApp, AboutBox)
{
    std::vector<QUrl> opened;
    // Records the URL and reports success instead of opening a browser.
    support::ScopedHook hook(&SetUrlOpenerHook, [&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    bool seen = false;
    // OnCommand blocks in the modal dialog's event loop; the zero-delay timer runs inside that
    // loop, inspects the dialog and closes it.
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        seen = true;
        EXPECT_EQ(dlg->windowTitle(), "About DRAVIK Photo");
        QStringList texts;
        for (QLabel* label : dlg->findChildren<QLabel*>())
            texts << label->text();
        EXPECT_TRUE(texts.contains("DRAVIK Photo, Version 3.0"));
        EXPECT_EQ(GetWindowId(dlg->Link()), 21075u);
        EXPECT_FALSE(dlg->Link()->openExternalLinks());
        // Emitting linkActivated stands in for a click; with openExternalLinks off, the label must
        // hand the address to the URL opener.
        emit dlg->Link()->linkActivated(QString::fromLatin1(CAboutDlg::WebAddress()));
        // The child with window id 1 is clicked to close the dialog, which lets OnCommand return.
        auto* ok = GetDescendantWindow(dlg, 1);
        ASSERT_NE(ok, nullptr);
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    Frame()->OnCommand(ID_APP_ABOUT);
    // seen proves the timer ran while the dialog was open.
    EXPECT_TRUE(seen);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl(CAboutDlg::WebAddress()));
}

TEST_F(StartedApp, SessionSaveAsksForARestartAndKeepsTheWorkWithoutAsking)
{
    CDocument* batchDoc = FindDocument(".tqx");
    // A modified document gives the session save work to keep.
    batchDoc->SetModifiedFlag(true);
    // Captures message boxes, so an empty list afterwards shows no question was asked.
    fwtest::MessageRecorder messages;
    fwtest::SessionManagerStandIn manager;
    // Saving the session asks to be restarted if running, with the program's path, "-session" and
    // an id as the restart command.
    theApp.m_session->SaveState(manager);
    EXPECT_EQ(manager.hint, QSessionManager::RestartIfRunning);
    EXPECT_EQ(manager.command, std::optional<QStringList>(QStringList{QCoreApplication::applicationFilePath(),
                                                                      "-session", "10d3_17"}));
    // The unsaved batch work was kept as an autosave copy.
    EXPECT_TRUE(QFileInfo::exists(theApp.m_autosave->CopyPath(batchDoc)));
    EXPECT_TRUE(messages.messages.empty());
    // Clearing the flag and waiting for pending writes removes the copy, so later tests are not
    // offered a recovery.
    batchDoc->SetModifiedFlag(false);
    theApp.m_autosave->WaitForWrites();
    EXPECT_FALSE(QFileInfo::exists(theApp.m_autosave->CopyPath(batchDoc)));
}

TEST_F(StartedApp, FifoOpenedAsEitherDocumentIsNamedForWhatItIs)
{
    QTemporaryDir dir;
    for (const char* name : {"pipe.pic", "pipe.tqx"}) {
        SCOPED_TRACE(name);
        const QString fifo = dir.filePath(name);
        // Creates a named pipe readable and writable by the owner; it carries each document's
        // extension in turn.
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const QString expected = fifo + " is not a regular file.";
        // Chosen in the open dialog: said, and the dialog comes back.
        fwtest::MessageRecorder messages;
        fwtest::FileDialogRecorder dialogs;
        // One answer is queued; the second dialog request is the dialog coming back after the
        // message.
        dialogs.answers = {fifo};
        Frame()->OnCommand(ID_FILE_OPEN);
        EXPECT_EQ(messages.Texts(), QStringList{expected});
        EXPECT_EQ(dialogs.requests.size(), 2u);
        // Opened by its name (a recent file, a reopen): the same words.
        messages.messages.clear();
        // Opening by name returns no document and shows the same message as the dialog path.
        EXPECT_EQ(theApp.OpenDocumentFile(fifo), nullptr);
        EXPECT_EQ(messages.Texts(), QStringList{expected});
    }
}

TEST_F(StartedApp, CollageRestoredFromItsCopyShowsItsBackgroundAtOnce)
{
    auto* doc = static_cast<CZarnovaDoc*>(FindDocument(".pic"));
    auto* view = qobject_cast<CZarnovaView*>(Frame()->GetDlgItem(AFX_IDW_PANE_FIRST));
    ASSERT_TRUE(doc && view);
    Canvas* canvas = view->GetCanvas();
    ASSERT_GT(canvas->width(), 10);
    QTemporaryDir dir;
    const QString bif = dir.filePath("green.bif");
    // Writes a file holding a 40x30 solid green picture after a four-byte prefix.
    ASSERT_TRUE(support::WriteFile(
        bif, QByteArray(4, '\0') + support::Encode(support::SolidPicture(40, 30, "#00ff00"), "PNG")));

    // What a killed run left: its collage's copy.
    doc->m_strBackground = bif;
    // Marking the document modified and saving now produces the autosave copy plus a .path note
    // beside it.
    doc->SetModifiedFlag(true);
    theApp.m_autosave->SaveNow();
    theApp.m_autosave->WaitForWrites();
    const QString copy = theApp.m_autosave->CopyPath(doc);
    const QByteArray copyBytes = support::ReadFile(copy);
    const QByteArray noteBytes = support::ReadFile(copy + ".path");
    ASSERT_FALSE(copyBytes.isEmpty());
    // Shutdown is followed by writing both files back, so the next Start finds them as an
    // interrupted run would have left them.
    theApp.m_autosave->Shutdown();
    ASSERT_TRUE(support::WriteFile(copy, copyBytes));
    ASSERT_TRUE(support::WriteFile(copy + ".path", noteBytes));
    // The fresh start's collage: black.
    doc->m_strBackground.clear();
    doc->UpdateAllViews(nullptr, COLLAGE_HINT_BACKGROUND_CHANGED);
    doc->SetModifiedFlag(false);
    ASSERT_EQ(canvas->m_hBackground.pixel(5, 5), qRgb(0, 0, 0));

    // Restarts autosave; the queued IDYES accepts the recovery offer.
    ASSERT_TRUE(theApp.m_autosave->Start());
    fwtest::MessageRecorder messages;
    messages.answers = {IDYES};
    EXPECT_TRUE(theApp.m_autosave->OfferRecovery());
    EXPECT_EQ(doc->GetBackground(), bif);
    // The background loads in the background, so the test polls until it is no longer pending
    // before reading pixels.
    ASSERT_TRUE(support::WaitFor([canvas] { return !canvas->BackgroundPending(); }));
    EXPECT_EQ(canvas->m_hBackground.pixel(5, 5), qRgb(0, 255, 0)) << "no mode switch needed";

    // Puts the collage back to no background and unmodified for any later test.
    doc->m_strBackground.clear();
    doc->UpdateAllViews(nullptr, COLLAGE_HINT_BACKGROUND_CHANGED);
    doc->SetModifiedFlag(false);
}

// A restart with the Control Panel tabbed onto the Selection and the Picture
// Browser auto-hidden: the browser's splitter shares its id with the
// frame's first view, and the restored layout puts the panes ahead of the
// client area. The title still names the collage.
TEST(Restart, TitleNamesTheCollageWithPanesTabbedAndAutoHidden)
{
    // Runs outside the fixture with cleared settings and its own start-up, saving a layout with
    // the browser auto-hidden and the other two panes tabbed together.
    ClearSettings();
    ASSERT_TRUE(theApp.InitInstance());
    {
        CMainFrame* frame = Frame();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->windowTitle().toStdString(), "Untitled - DRAVIK Photo");
        // Tabs the Control Panel onto the Selection pane, then auto-hides the browser, then saves
        // that layout.
        frame->tabifyDockWidget(frame->m_wndSelection.get(), frame->m_wndControlPanel.get());
        ASSERT_TRUE(frame->m_wndPictureBrowser->SetAutoHideMode(true));
        QApplication::processEvents();
        frame->SaveWorkspaceState();
    }
    // Full shutdown, so the second start-up builds a new frame from the saved layout.
    theApp.ExitInstance();
    theApp.DestroyWindows();

    ASSERT_TRUE(theApp.InitInstance());
    CMainFrame* frame = Frame();
    ASSERT_NE(frame, nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(frame->m_wndPictureBrowser->IsAutoHideMode());
    EXPECT_EQ(frame->windowTitle().toStdString(), "Untitled - DRAVIK Photo");
    EXPECT_EQ(frame->GetActiveView(), frame->GetDlgItem(AFX_IDW_PANE_FIRST));
    // Checking the class name makes sure the first-pane id reached the collage view rather than
    // the browser's splitter.
    EXPECT_EQ(frame->GetDlgItem(AFX_IDW_PANE_FIRST)->metaObject()->className(), std::string("CZarnovaView"));
    // Shuts down again so no window outlives the test.
    theApp.ExitInstance();
    theApp.DestroyWindows();
}
