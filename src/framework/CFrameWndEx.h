#pragma once

#include "framework/CFrameWnd.h"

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

    // Docking panes and bars must have object names to be restored.
    void SaveWorkspaceState() const;
    bool LoadWorkspaceState();

protected:
    bool OnClose() override;
};
