#pragma once

#include "framework/CFrameWnd.h"

class AutoHideManager;

// The extended frame: adds the client-area hook that the layout calls and the
// workspace state (window geometry, docking panes and bars) kept in the
// settings store under "Workspace".
class CFrameWndEx : public CFrameWnd
{
    Q_OBJECT

public:
    using CFrameWnd::CFrameWnd;

    void RecalcLayout(bool bNotify = true) override;

    // Places the client views after each layout; the default leaves them
    // filling the client area.
    virtual void AdjustClientArea();

    // Lets docking panes on these sides auto-hide (strips along the sides);
    // the manager is a Qt child of the frame.
    AutoHideManager* EnableAutoHidePanes(Qt::DockWidgetAreas sides);
    AutoHideManager* GetAutoHideManager() const { return m_autoHide; }

    // Docking panes and bars must have object names to be restored. The
    // auto-hidden panes are kept beside the docking layout ("AutoHide"); a
    // workspace saved without them loads as before.
    void SaveWorkspaceState() const;
    bool LoadWorkspaceState();

protected:
    bool OnClose() override;

private:
    AutoHideManager* m_autoHide = nullptr; // Qt child of the frame
};
