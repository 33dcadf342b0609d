#pragma once

#include <map>

#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>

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
    explicit CFrameWndEx(QWidget* parent = nullptr);

    void RecalcLayout(bool bNotify = true) override;

    // The extent across a side (its width left and right, its height top and
    // bottom) that the docked panes get back once a frame made too small to
    // hold them has room again. The frame learns the sizes the user gives the
    // panes by itself; this sets one before it has any.
    void SetDockExtent(Qt::DockWidgetArea side, int extent);
    int DockExtent(Qt::DockWidgetArea side) const;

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
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void ShowFloatingPanes();
    QList<QDockWidget*> DockedPanes(Qt::DockWidgetArea side) const;
    int SideExtent(Qt::DockWidgetArea side) const;
    // The sizes the sides have now are the ones they are to keep.
    void RememberDockExtents(Qt::DockWidgetArea only = Qt::NoDockWidgetArea);
    void OnDockPlaced();
    void RestoreDockExtents(Qt::Orientation orientation);

    AutoHideManager* m_autoHide = nullptr; // Qt child of the frame
    // Floating panes restored before the frame was on screen: they show once
    // it is, so that they come up as its tool windows, above it.
    QList<QPointer<QDockWidget>> m_floatingToShow;
    // The extents the sides are to have when there is room; the panes of
    // both modes on one side share it, as they share the side.
    std::map<Qt::DockWidgetArea, int> m_dockExtents;
    int m_loads = 0; // workspace loads so far
};
