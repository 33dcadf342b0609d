#pragma once

#include <QList>
#include <QPointer>
#include <QRect>

#include "framework/CFrameWnd.h"

class AutoHideManager;
class QDockWidget;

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
    // auto-hidden panes are kept beside the docking layout ("AutoHide"), the
    // places of floating panes too ("Floating"); a workspace saved without
    // them loads as before.
    void SaveWorkspaceState() const;
    bool LoadWorkspaceState();

    // Where a floating pane saved at `saved` comes back: there, unless the
    // screens no longer hold the room they had (`savedScreens`, the available
    // area then) or its caption would be out of reach; then moved (and if
    // need be shrunk) into the available area of `screen`.
    static QRect PlaceOnScreen(const QRect& saved, const QRect& savedScreens, const QRect& screens,
                               const QRect& screen);

protected:
    bool OnClose() override;
    void showEvent(QShowEvent* event) override;

private:
    void ShowFloatingPanes();

    AutoHideManager* m_autoHide = nullptr; // Qt child of the frame
    // Floating panes restored before the frame was on screen: they show once
    // it is, so that they come up as its tool windows, above it.
    QList<QPointer<QDockWidget>> m_floatingToShow;
};
