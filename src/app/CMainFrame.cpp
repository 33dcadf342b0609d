/*
 * Runs the main window, which switches between two modes through a tab bar: a collage mode and a
 * batch mode, each with its own view and three docking panes bound to the documents of extension
 * .pic or .tqx. The constructor registers command handlers, and OnCreateClient creates the panes
 * and both views. OnCreate builds the menu bar, shortcut actions, status bar, mode tab and dock
 * layout, then loads the saved workspace. SwitchMode shows one mode's view and panes and hides the
 * other's. Each shortcut action is kept in m_actions by id, and its enabled state is recomputed
 * from the update handlers on every focus change and mode switch.
 */
#include "app/CMainFrame.h"

#include <algorithm>
#include <initializer_list>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QToolBar>

#include "app/AppResources.h"
#include "app/CZarnovaApp.h"
#include "app/DocumentLookup.h"
#include "app/LockKeyIndicators.h"
#include "app/LookStyle.h"
#include "app/ModeTabBar.h"
#include "batch/BBatchListPane.h"
#include "batch/BControlPane.h"
#include "batch/CTolvaneView.h"
#include "browser/BPictureSelectionPane.h"
#include "browser/PictureSelectionPane.h"
#include "collage/BatchListPane.h"
#include "collage/ControlPane.h"
#include "common/BPane.h"
#include "common/Pane.h"
#include "framework/AfxStrings.h"
#include "framework/AutoHideManager.h"
#include "framework/CCmdTarget.h"
#include "framework/CDocTemplate.h"
#include "framework/CView.h"
#include "framework/MenuResource.h"
#include "framework/CWinAppEx.h"
#include "framework/PlatformIds.h"
#include "framework/WindowId.h"
#include "res/ResourceIds.h"

namespace {

// Profile entry holding the command id of the chosen look; StoredAppLook reads it, and OnCreate
// and OnApplicationLook write it.
const QString kAppLookEntry = QStringLiteral("ApplicationLook");

// Wraps a key combination so the accelerator table can list its keys as QKeySequence values.
QKeySequence Keys(QKeyCombination combination)
{
    return QKeySequence(combination);
}

} // namespace

CMainFrame::CMainFrame()
    : m_wndPictureBrowser(std::make_unique<PictureSelectionPane>()),
      m_wndBatchPictureBrowser(std::make_unique<BPictureSelectionPane>()),
      m_wndSelection(std::make_unique<BatchListPane>()), m_wndBatchList(std::make_unique<BBatchListPane>()),
      m_wndControlPanel(std::make_unique<ControlPane>()),
      m_wndBatchControlPanel(std::make_unique<BControlPane>())
{
    // Read before any window exists, so OnCreate can compare it with the style already in force.
    theApp.m_nAppLook = StoredAppLook();

    AddCommand(ID_FILE_NEW, [this] { OnFileNew(); });
    AddCommand(ID_FILE_OPEN, [this] { OnFileOpen(); });
    AddCommand(ID_NEXT_PANE, [this] { MovePaneFocus(true); });
    AddCommand(ID_PREV_PANE, [this] { MovePaneFocus(false); });
    // One handler covers the whole look range and receives the chosen id; the update handler marks
    // one look as the radio choice.
    AddCommandRange(ID_VIEW_APPLOOK_FIRST, ID_VIEW_APPLOOK_LAST, [this](UINT id) { OnApplicationLook(id); });
    AddUpdateCommandUIRange(ID_VIEW_APPLOOK_FIRST, ID_VIEW_APPLOOK_LAST,
                            [this](CCmdUI* ui) { OnUpdateApplicationLook(ui); });
}

CMainFrame::~CMainFrame()
{
    IFrameServices::Unregister(this);
    // The window's own destruction moves the focus: no more updates by then.
    disconnect(m_focusConnection);
    // Only the id map is emptied; the actions are children of the frame, and Qt deletes them with
    // it.
    m_actions.clear();
    // The panes go before the window does; nothing may reach them meanwhile.
    m_collagePanes.clear();
    m_batchPanes.clear();
}

bool CMainFrame::OnCreateClient(CCreateContext* pContext)
{
    // Each list keeps its order, which MovePaneFocus also steps through: browser, selection,
    // control panel for collage; browser, control panel, batch list for batch.
    const std::vector<Pane*> collage = {m_wndPictureBrowser.get(), m_wndSelection.get(),
                                        m_wndControlPanel.get()};
    for (Pane* pane : collage) {
        // A pane keeps its current m_pDocument when no document of that extension exists.
        if (CDocument* doc = FindDocument(QStringLiteral(".pic")))
            pane->m_pDocument = doc;
        m_collagePanes.push_back(pane);
    }
    const std::vector<BPane*> batch = {m_wndBatchPictureBrowser.get(), m_wndBatchControlPanel.get(),
                                       m_wndBatchList.get()};
    for (BPane* pane : batch) {
        if (CDocument* doc = FindDocument(QStringLiteral(".tqx")))
            pane->m_pDocument = doc;
        m_batchPanes.push_back(pane);
    }

    struct PaneSpec
    {
        DockingPane* pane;
        const char* caption;
        UINT id;
        DWORD style;
        CRect rect;
    };
    // The batch entries repeat the collage captions and rectangles; they differ in pane, id and
    // style word.
    const PaneSpec specs[] = {
        {m_wndPictureBrowser.get(), "Picture Browser", ID_VIEW_PICTURE_BROWSER, 0x56001440, {0, 0, 200, 0}},
        {m_wndControlPanel.get(), "Control Panel", ID_VIEW_CONTROL_PANEL, 0x56004140, {0, 0, 150, 100}},
        {m_wndSelection.get(), "Selection", ID_VIEW_SELECTION, 0x56002040, {0, 0, 100, 100}},
        {m_wndBatchPictureBrowser.get(),
         "Picture Browser",
         ID_VIEW_BATCH_PICTURE_BROWSER,
         0x46001440,
         {0, 0, 200, 0}},
        {m_wndBatchControlPanel.get(),
         "Control Panel",
         ID_VIEW_BATCH_CONTROL_PANEL,
         0x46004140,
         {0, 0, 150, 100}},
        {m_wndBatchList.get(), "Batch List", ID_VIEW_BATCH_LIST, 0x46002040, {0, 0, 100, 100}},
    };
    // The id is set before Create. The first failing pane returns false at once, so the base
    // client and the batch view are then not made.
    for (const PaneSpec& spec : specs) {
        SetWindowId(spec.pane, spec.id);
        if (!spec.pane->Create(QString::fromLatin1(spec.caption), this, spec.rect, true, spec.id, spec.style))
            return false;
    }

    // Only the base call's result is returned; the batch view below is created whatever it is.
    const bool created = CFrameWndEx::OnCreateClient(pContext);

    CCreateContext batchContext;
    // The factory makes the CTolvaneView under the given parent; SwitchMode and AdjustClientArea
    // later find it by IDW_BATCH_VIEW.
    batchContext.m_pNewViewClass = [](QWidget* parent) -> CView* { return new CTolvaneView(parent); };
    batchContext.m_pCurrentDoc = FindDocument(QStringLiteral(".tqx"));
    batchContext.m_pNewDocTemplate = FindDocTemplate(QStringLiteral(".tqx"));
    CreateView(&batchContext, IDW_BATCH_VIEW);
    return created;
}

int CMainFrame::OnCreate(CCreateContext* pContext)
{
    // Returns -1 on any failure and 0 on success; a base failure stops everything after it.
    if (CFrameWndEx::OnCreate(pContext) == -1)
        return -1;

    setObjectName(QStringLiteral("MainFrame"));
    setWindowIcon(QIcon(QStringLiteral(":/res/icon128.svg")));
    // The start-up sets the stored look's style before any window exists:
    // setting it again here would re-polish every pane made so far. The
    // value is written back either way, as every start does.
    if (LookStyle::IsCurrent(theApp.m_nAppLook)) {
        LookStyle::ApplyStyleSheet();
        theApp.WriteProfileInt(QString(), kAppLookEntry, static_cast<int>(theApp.m_nAppLook));
    } else {
        // A different look is applied in full, and OnApplicationLook also writes it to the
        // profile.
        OnApplicationLook(theApp.m_nAppLook);
    }

    // Without the IDR_MAINFRAME menu resource the frame is not created.
    if (!CreateMenuBar())
        return -1;
    CreateAccelerators();

    m_wndStatusBar = new QStatusBar(this);
    m_wndStatusBar->setObjectName(QString::number(AFX_IDW_STATUS_BAR));
    SetWindowId(m_wndStatusBar, AFX_IDW_STATUS_BAR);
    setStatusBar(m_wndStatusBar);
    m_lockKeys = new LockKeyIndicators(m_wndStatusBar);

    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks |
                   QMainWindow::AllowTabbedDocks);

    m_wndReBar = new QToolBar(this);
    m_wndReBar->setObjectName(QStringLiteral("rebar"));
    SetWindowId(m_wndReBar, AFX_IDW_REBAR);
    m_wndReBar->setMovable(false);
    m_wndReBar->setFloatable(false);
    m_wndReBar->setAllowedAreas(Qt::TopToolBarArea);
    // With its toggle disabled and createPopupMenu returning null, the user cannot hide the bar
    // that holds the mode tab.
    m_wndReBar->toggleViewAction()->setEnabled(false);

    m_fontModeTab = QFont(QStringLiteral("Tahoma"));
    m_fontModeTab.setPointSizeF(10.0);
    m_wndModeTab = new ModeTabBar(m_wndReBar);
    m_wndModeTab->setObjectName(QStringLiteral("modeTab"));
    SetWindowId(m_wndModeTab, IDC_MODE_TAB);
    m_wndModeTab->setFont(m_fontModeTab);
    m_wndModeTab->addTab(QStringLiteral("Zarnova"));
    m_wndModeTab->addTab(QStringLiteral("Tolvane"));
    // Tab index and mode value are the same number: OnModeTabChanged stores currentIndex as
    // m_nMode, and SwitchMode treats any value other than MODE_COLLAGE as batch. Each tab's index
    // must therefore equal its mode's value.
    m_wndModeTab->setCurrentIndex(MODE_COLLAGE);
    // Set directly, because the tab's signal is connected only below, so this first index reaches
    // no handler.
    m_nMode = MODE_COLLAGE;
    m_wndReBar->addWidget(m_wndModeTab);
    addToolBar(Qt::TopToolBarArea, m_wndReBar);
    connect(m_wndModeTab, &QTabBar::currentChanged, this, [this] { OnModeTabChanged(); });

    // Left and right panes take the full height; the top panes sit between them.
    setCorner(Qt::TopLeftCorner, Qt::LeftDockWidgetArea);
    setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
    setCorner(Qt::TopRightCorner, Qt::RightDockWidgetArea);
    setCorner(Qt::BottomRightCorner, Qt::RightDockWidgetArea);

    const std::vector<DockingPane*> creationOrder = {
        m_wndPictureBrowser.get(),      m_wndControlPanel.get(),      m_wndSelection.get(),
        m_wndBatchPictureBrowser.get(), m_wndBatchControlPanel.get(), m_wndBatchList.get()};
    QList<QDockWidget*> across;
    QList<int> acrossSizes;
    QList<QDockWidget*> along;
    QList<int> alongSizes;
    for (DockingPane* pane : creationOrder) {
        // The hidden state is read before docking and put back after, so docking does not change
        // which panes show.
        const bool hidden = pane->isHidden();
        addDockWidget(pane->DockSide(), pane);
        pane->setVisible(!hidden);
        // Left and right panes are sized by width and top or bottom ones by height; InitialExtent
        // gives the size in that direction.
        const bool vertical =
            pane->DockSide() == Qt::LeftDockWidgetArea || pane->DockSide() == Qt::RightDockWidgetArea;
        (vertical ? across : along).append(pane);
        (vertical ? acrossSizes : alongSizes).append(pane->InitialExtent());
    }
    // One call per orientation for all six: the panes of both modes on one
    // side share that side's extent.
    resizeDocks(across, acrossSizes, Qt::Horizontal);
    resizeDocks(along, alongSizes, Qt::Vertical);
    for (DockingPane* pane : creationOrder)
        SetDockExtent(pane->DockSide(), pane->InitialExtent());

    // Auto-hide on every side, before the saved workspace names the hidden panes.
    EnableAutoHidePanes(Qt::AllDockWidgetAreas);

    // The default size and place are set before the stored state loads, and that load runs between
    // the application's two state hooks.
    PlaceFirstStart();
    CWinAppEx* app = AfxGetApp();
    if (app)
        app->PreLoadState();
    LoadWorkspaceState();
    if (app)
        app->LoadCustomState();

    // Every focus change refreshes all actions' enabled states; the connection is kept so the
    // destructor can drop it.
    m_focusConnection = connect(qApp, &QApplication::focusChanged, this, [this] { UpdateCommandStates(); });
    return 0;
}

bool CMainFrame::CreateMenuBar()
{
    // Fails only when IDR_MAINFRAME has no registered menu. Otherwise each top-level entry becomes
    // a bar menu that FillMenu fills with its items.
    const MenuItems* menu = FindMenuResource(IDR_MAINFRAME);
    if (!menu)
        return false;
    m_wndMenuBar = new QMenuBar(this);
    m_wndMenuBar->setObjectName(QString::number(AFX_IDW_MENUBAR));
    SetWindowId(m_wndMenuBar, AFX_IDW_MENUBAR);
    setMenuBar(m_wndMenuBar);
    for (const MenuItem& popup : *menu)
        FillMenu(m_wndMenuBar->addMenu(popup.text), popup.items, this);
    return true;
}

void CMainFrame::CreateAccelerators()
{
    // Each id gets one action carrying all its keys; for example, Ctrl+Z and Alt+Backspace both
    // run ID_EDIT_UNDO. Ids must stay unique here, since AddCommandAction keeps one action per id.
    const std::pair<UINT, QList<QKeySequence>> table[] = {
        {ID_FILE_NEW, {Keys(Qt::CTRL | Qt::Key_N)}},
        {ID_FILE_OPEN, {Keys(Qt::CTRL | Qt::Key_O)}},
        {ID_FILE_SAVE, {Keys(Qt::CTRL | Qt::Key_S)}},
        {ID_FILE_PRINT, {Keys(Qt::CTRL | Qt::Key_P)}},
        {ID_EDIT_UNDO, {Keys(Qt::CTRL | Qt::Key_Z), Keys(Qt::ALT | Qt::Key_Backspace)}},
        {ID_EDIT_CUT, {Keys(Qt::CTRL | Qt::Key_X), Keys(Qt::SHIFT | Qt::Key_Delete)}},
        {ID_EDIT_COPY, {Keys(Qt::CTRL | Qt::Key_C), Keys(Qt::CTRL | Qt::Key_Insert)}},
        {ID_EDIT_PASTE, {Keys(Qt::CTRL | Qt::Key_V), Keys(Qt::SHIFT | Qt::Key_Insert)}},
        {ID_NEXT_PANE, {Keys(Qt::Key_F6)}},
        {ID_PREV_PANE, {Keys(Qt::SHIFT | Qt::Key_F6)}},
    };
    for (const auto& [id, keys] : table) {
        QAction* action = AddCommandAction(id);
        addAction(action);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
    }
    // Gives every new action its first enabled state; after this, focus changes and SwitchMode
    // keep it current.
    UpdateCommandStates();
}

QAction* CMainFrame::AddCommandAction(UINT id)
{
    // Parented to the frame, which owns and deletes it; the id is kept in its data.
    auto* action = new QAction(this);
    action->setData(id);
    connect(action, &QAction::triggered, this, [this, id] {
        // As with the platform's accelerators, a disabled command does not run.
        if (IsCommandEnabled(id))
            OnCommand(id);
    });
    // A second call for the same id replaces the map entry, and the earlier action stays a child
    // but is no longer found or refreshed.
    m_actions[id] = action;
    return action;
}

QAction* CMainFrame::FindAccelerator(UINT id) const
{
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

QAction* CMainFrame::FindMenuItem(UINT id) const
{
    // Returns null before the menu bar exists; otherwise the first match in menu-bar order is
    // returned.
    if (!m_wndMenuBar)
        return nullptr;
    for (QAction* top : m_wndMenuBar->actions()) {
        if (QAction* found = ::FindCommandAction(top->menu(), id))
            return found;
    }
    return nullptr;
}

// An action is on only when some handler took the update and did not switch it off. For example,
// an update that leaves m_bEnableChanged false keeps it on, an update that sets it with m_bEnabled
// false turns it off, and an id no handler takes stays off.
void CMainFrame::UpdateCommandStates()
{
    for (const auto& [id, action] : m_actions) {
        CCmdUI ui(id);
        const bool handled = OnCmdMsg(id, &ui);
        action->setEnabled(handled && (!ui.m_bEnableChanged || ui.m_bEnabled));
    }
}

QMenu* CMainFrame::createPopupMenu()
{
    // No bar list: it would let the user close panes that cannot be closed.
    return nullptr;
}

void CMainFrame::PlaceFirstStart()
{
    // Without a primary screen a 1280 by 800 area is assumed. Each side is 92% of the area, capped
    // at 1200 by 760, so a 1920 by 1040 area gives 1200 by 760 and the fallback gives 1177 by 736;
    // the window is then centred.
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    const QSize size(std::min(1200, available.width() * 92 / 100),
                     std::min(760, available.height() * 92 / 100));
    resize(size);
    move(available.center() - QPoint(size.width() / 2, size.height() / 2));
}

void CMainFrame::SwitchMode(int mode)
{
    // While the flag is up, AdjustClientArea leaves the views alone, so no view is placed while
    // views and panes change.
    m_bSwitchingMode = true;
    const bool batch = mode != MODE_COLLAGE;
    // The outgoing view is hidden before any pane changes; every mode other than MODE_COLLAGE
    // counts as batch.
    if (QWidget* other = GetDlgItem(batch ? AFX_IDW_PANE_FIRST : IDW_BATCH_VIEW))
        other->hide();
    // The collage panes first, then the batch panes, as the user sees them
    // change; an auto-hidden pane shows or hides its tab.
    for (DockingPane* pane : std::initializer_list<DockingPane*>{
             m_wndPictureBrowser.get(), m_wndSelection.get(), m_wndControlPanel.get()})
        pane->ShowPane(!batch, false, false);
    for (DockingPane* pane : std::initializer_list<DockingPane*>{
             m_wndBatchPictureBrowser.get(), m_wndBatchList.get(), m_wndBatchControlPanel.get()})
        pane->ShowPane(batch, false, false);
    // If the id finds no CView, no view is activated or shown.
    if (auto* view = qobject_cast<CView*>(GetDlgItem(batch ? IDW_BATCH_VIEW : AFX_IDW_PANE_FIRST))) {
        SetActiveView(view, false);
        view->show();
    }
    // The flag is lowered before the single layout pass so the view is placed again, and the
    // command states then follow the new mode.
    m_bSwitchingMode = false;
    RecalcLayout(true);
    UpdateCommandStates();
}

std::vector<DockingPane*> CMainFrame::AllPanes() const
{
    return {m_wndPictureBrowser.get(),      m_wndControlPanel.get(),      m_wndSelection.get(),
            m_wndBatchPictureBrowser.get(), m_wndBatchControlPanel.get(), m_wndBatchList.get()};
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // Quitting closes every window once more: the frame has said yes already.
    if (m_bClosed && !isVisible()) {
        event->accept();
        return;
    }
    if (AutoHideManager* autoHide = GetAutoHideManager())
        autoHide->SlideOut(false);
    CFrameWndEx::closeEvent(event); // the save prompts, then the workspace is saved
    if (!event->isAccepted())
        return;
    // Set only after the base accepted, so a refused close prompts again next time.
    m_bClosed = true;
    // Floating panes are windows of their own; they leave with the frame.
    for (DockingPane* pane : AllPanes()) {
        if (pane && pane->isFloating())
            pane->hide();
    }
    // The platform ends the program when its main window goes, whatever other
    // windows remain: not quit(), which asks every window again and gives up
    // when one refuses (the progress dialog of a running conversion does).
    // The conversion is stopped as the event loop ends.
    CWinAppEx* app = AfxGetApp();
    // Only the application's main window ends the event loop. The exit is queued, so this close
    // event finishes first.
    if (app && app->m_pMainWnd == this)
        QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

void CMainFrame::OnModeTabChanged()
{
    m_nMode = m_wndModeTab->currentIndex();
    SwitchMode(m_nMode);
}

void CMainFrame::ActivateFrame(int nCmdShow)
{
    // The mode is applied after every activation, so the shown view and panes match the tab;
    // without a tab, the collage mode is used.
    CFrameWndEx::ActivateFrame(nCmdShow);
    SwitchMode(m_wndModeTab ? m_wndModeTab->currentIndex() : MODE_COLLAGE);
}

void CMainFrame::AdjustClientArea()
{
    // Skipped during SwitchMode. Otherwise the current mode's view fills the client area and is
    // lowered beneath its siblings.
    if (m_bSwitchingMode)
        return;
    QWidget* view = GetDlgItem(m_nMode != MODE_COLLAGE ? IDW_BATCH_VIEW : AFX_IDW_PANE_FIRST);
    if (!view)
        return;
    view->setGeometry(GetClientArea()->rect());
    view->lower();
}

void CMainFrame::OnFileNew()
{
    // The template is chosen by the current mode's extension, and nothing happens without one.
    if (CDocTemplate* tmpl =
            FindDocTemplate(m_nMode != MODE_COLLAGE ? QStringLiteral(".tqx") : QStringLiteral(".pic")))
        tmpl->OpenDocumentFile(QString());
}

void CMainFrame::OnFileOpen()
{
    CDocTemplate* tmpl =
        FindDocTemplate(m_nMode != MODE_COLLAGE ? QStringLiteral(".tqx") : QStringLiteral(".pic"));
    if (!tmpl)
        return;
    QString path;
    // Cancelling the dialog ends here; the chosen path is then opened through the application,
    // with tmpl only passed to the prompt.
    if (!theApp.DoPromptFileName(path, AfxStrings::kOpenFileTitle, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, true,
                                 tmpl))
        return;
    theApp.OpenDocumentFile(path);
}

void CMainFrame::UpdateBatchPanes(int hint)
{
    // A copy: a pane may rebuild the list while it reacts.
    const std::vector<BPane*> panes = m_batchPanes;
    for (BPane* pane : panes) {
        if (pane)
            pane->OnUpdate(nullptr, hint);
    }
}

void CMainFrame::SetStatusText(const QString& text)
{
    if (m_wndStatusBar)
        m_wndStatusBar->showMessage(text);
}

UINT CMainFrame::StoredAppLook()
{
    return static_cast<UINT>(
        theApp.GetProfileInt(QString(), kAppLookEntry, static_cast<int>(ID_VIEW_APPLOOK_WINDOWS_7)));
}

void CMainFrame::OnApplicationLook(UINT id)
{
    // The wait cursor is pushed and popped around the whole change, and the two calls must stay
    // paired.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    theApp.m_nAppLook = id;
    LookStyle::Apply(id);
    // The mode tab gets its own font again after the new style is applied, so it keeps
    // m_fontModeTab.
    if (m_wndModeTab)
        m_wndModeTab->setFont(m_fontModeTab);
    update();
    theApp.WriteProfileInt(QString(), kAppLookEntry, static_cast<int>(theApp.m_nAppLook));
    QApplication::restoreOverrideCursor();
}

void CMainFrame::OnUpdateApplicationLook(CCmdUI* pCmdUI)
{
    // Every look command is enabled, and only the one equal to the current look is marked.
    pCmdUI->Enable(true);
    pCmdUI->SetRadio(theApp.m_nAppLook == pCmdUI->m_nID);
}

void CMainFrame::MovePaneFocus(bool forward)
{
    // The ring: the active view, then the shown panes of the mode in list order.
    std::vector<QWidget*> ring;
    // For example, in collage mode with the view and three panes shown, the ring is view, browser,
    // selection, control panel. Focus inside the selection gives current 2, so F6 moves to 3 and
    // Shift+F6 moves to (2 + 3) % 4 = 1.
    if (CView* view = GetActiveView())
        ring.push_back(view);
    if (m_nMode == MODE_COLLAGE) {
        for (Pane* pane : m_collagePanes)
            if (pane && pane->isVisible())
                ring.push_back(pane);
    } else {
        for (BPane* pane : m_batchPanes)
            if (pane && pane->isVisible())
                ring.push_back(pane);
    }
    if (ring.empty())
        return;
    QWidget* focus = QApplication::focusWidget();
    // With focus outside the ring, forward starts at the first entry and backward at the last.
    int current = -1;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        if (focus && (focus == ring[i] || ring[i]->isAncestorOf(focus))) {
            current = static_cast<int>(i);
            break;
        }
    }
    const int n = static_cast<int>(ring.size());
    const int next = current < 0 ? (forward ? 0 : n - 1) : (current + (forward ? 1 : n - 1)) % n;
    QWidget* target = ring[static_cast<std::size_t>(next)];
    // Into the first child that takes the keyboard, else the pane's content itself.
    QWidget* into = nullptr;
    // A docking pane is entered through its content widget when it has one.
    if (auto* dock = qobject_cast<QDockWidget*>(target))
        target = dock->widget() ? dock->widget() : dock;
    if (target->focusPolicy() & Qt::TabFocus)
        into = target;
    // The target itself wins when it takes Tab focus. Otherwise the first descendant in
    // findChildren order wins if it takes Tab focus, is enabled and would show with the target.
    for (QWidget* child : target->findChildren<QWidget*>()) {
        if (into)
            break;
        if ((child->focusPolicy() & Qt::TabFocus) && child->isVisibleTo(target) && child->isEnabled())
            into = child;
    }
    (into ? into : target)->setFocus(Qt::ShortcutFocusReason);
}
