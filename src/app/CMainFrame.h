#pragma once

#include <map>
#include <memory>
#include <vector>

#include <QFont>

#include "common/FrameMode.h"
#include "common/IFrameServices.h"
#include "framework/WinTypes.h"
#include "framework/CFrameWndEx.h"

class BBatchListPane;
class BControlPane;
class BPane;
class BPictureSelectionPane;
class BatchListPane;
class CCmdUI;
class CDocTemplate;
class CDocument;
class ControlPane;
class DockingPane;
class LockKeyIndicators;
class ModeTabBar;
class Pane;
class PictureSelectionPane;
class QAction;
class QMenu;
class QMenuBar;
class QStatusBar;
class QToolBar;

// The program's only top-level window: menus, status bar, the mode tab strip,
// both document views and the six docking panes, three per mode.
//
// Pane ownership: the frame owns its six panes through the unique_ptr members
// below. The panes are Qt children of the frame only so that the docking
// layout can place them (docked, floating, auto-hidden); the members destroy
// them in ~CMainFrame, before QWidget's own child cleanup could.
class CMainFrame : public CFrameWndEx, public IFrameServices
{
    Q_OBJECT
public:
    CMainFrame();
    ~CMainFrame() override;

    void SwitchMode(int mode);
    void ActivateFrame(int nCmdShow = -1) override;
    void AdjustClientArea() override;

    void OnFileNew();
    void OnFileOpen();
    void OnModeTabChanged();
    void OnApplicationLook(UINT id);
    // The look the settings name ("ApplicationLook", 219 when there is none).
    static UINT StoredAppLook();
    void OnUpdateApplicationLook(CCmdUI* pCmdUI);

    // IFrameServices
    void UpdateBatchPanes(int hint) override;
    void SetStatusText(const QString& text) override;

    // The accelerator (accelerator table) or menu item of a command, or null.
    QAction* FindAccelerator(UINT id) const;
    QAction* FindMenuItem(UINT id) const;
    // Enables the accelerators whose commands have a handler on the route now.
    void UpdateCommandStates();
    LockKeyIndicators* GetLockKeyIndicators() const { return m_lockKeys; }

    ModeTabBar* m_wndModeTab = nullptr; // child of the rebar
    QToolBar* m_wndReBar = nullptr;
    QFont m_fontModeTab;
    int m_nMode = MODE_COLLAGE;
    bool m_bSwitchingMode = false;
    QMenuBar* m_wndMenuBar = nullptr;     // owned by the window
    QStatusBar* m_wndStatusBar = nullptr; // owned by the window
    std::unique_ptr<PictureSelectionPane> m_wndPictureBrowser;
    std::unique_ptr<BPictureSelectionPane> m_wndBatchPictureBrowser;
    std::unique_ptr<BatchListPane> m_wndSelection;
    std::unique_ptr<BBatchListPane> m_wndBatchList;
    std::unique_ptr<ControlPane> m_wndControlPanel;
    std::unique_ptr<BControlPane> m_wndBatchControlPanel;
    std::vector<Pane*> m_collagePanes; // picture browser, selection, control panel
    std::vector<BPane*> m_batchPanes;  // picture browser, control panel, batch list

protected:
    int OnCreate(CCreateContext* pContext) override;
    // After the save prompts: the panes go with the frame, floating or slid
    // in, and as the main window its close ends the application.
    void closeEvent(QCloseEvent* event) override;
    bool OnCreateClient(CCreateContext* pContext) override;
    QMenu* createPopupMenu() override;

private:
    bool CreateMenuBar();
    void CreateAccelerators();
    QAction* AddCommandAction(UINT id);
    void MovePaneFocus(bool forward);
    void PlaceFirstStart();
    std::vector<DockingPane*> AllPanes() const;

    std::map<UINT, QAction*> m_actions; // the accelerators, owned by the frame
    LockKeyIndicators* m_lockKeys = nullptr;
    QMetaObject::Connection m_focusConnection;
    bool m_bClosed = false; // the close was accepted; the application ends
};
