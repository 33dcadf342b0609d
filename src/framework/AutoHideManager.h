#pragma once

#include <map>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QDockWidget>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTimer>

class AutoHideBar;
class AutoHideTab;
class QMainWindow;
class QPropertyAnimation;

// Auto-hidden docking panes of one main window. A pane pinned off leaves its
// dock and becomes a tab on the strip along its side; hovering or clicking the
// tab slides the pane in over the view at its docked size, until the pointer
// has left it and the user clicks elsewhere (or a short delay passes without
// the focus inside). Pinning it back docks it where it was.
//
// The manager is a Qt child of its main window (which deletes it); the panes
// stay children of the window throughout and belong to whoever made them.
// User-interface thread only.
class AutoHideManager : public QObject
{
    Q_OBJECT
public:
    AutoHideManager(QMainWindow* window, Qt::DockWidgetAreas sides);
    ~AutoHideManager() override;

    // The manager of the main window that `widget` is or lives in, or null.
    static AutoHideManager* Of(const QWidget* widget);

    QMainWindow* Window() const { return m_window; }
    Qt::DockWidgetAreas Sides() const { return m_sides; }
    // Docked (not floating) on a side that allows auto-hide.
    bool CanAutoHide(const QDockWidget* pane) const;

    // Pins the pane off (true) or back (false). False when nothing changed.
    bool SetAutoHide(QDockWidget* pane, bool on);
    bool IsAutoHidden(const QDockWidget* pane) const;
    Qt::DockWidgetArea SideOf(const QDockWidget* pane) const;
    // The extent across its side that the pane slides in with.
    int ExtentOf(const QDockWidget* pane) const;

    // Shows or hides an auto-hidden pane with its mode: its tab, and the pane
    // itself when it is slid in.
    void ShowPane(QDockWidget* pane, bool show);
    AutoHideTab* TabOf(const QDockWidget* pane) const;
    AutoHideBar* Bar(Qt::DockWidgetArea side) const;
    // Shows each strip exactly while one of its tabs shows.
    void UpdateBars();

    // Slides an auto-hidden pane in over the view (another one slid in goes
    // first); with activate the keyboard focus moves into it.
    void SlideIn(QDockWidget* pane, bool activate = false);
    // Slides the pane that is in out again; without animation at once.
    void SlideOut(bool animate = true);
    QDockWidget* SlidPane() const { return m_slid; }
    // A hover, hide check or slide still to come (tests wait until there is none).
    bool Busy() const;
    // Where a pane shows when slid in: along its side of the docking area.
    QRect SlideRect(const QDockWidget* pane) const;

    // The auto-hidden panes, their sides, sizes and places, for the saved
    // workspace; RestoreState pins off the panes it names (unknown names and
    // damaged data are skipped).
    QByteArray SaveState() const;
    bool RestoreState(const QByteArray& state);

    // Delays in milliseconds: hover on a tab before the pane slides in, the
    // wait before a pane the pointer left slides out, the slide itself.
    struct Timing
    {
        int hoverMs = 300;
        int hideMs = 700;
        int slideMs = 120;
    };
    static Timing SetTiming(Timing timing);

signals:
    void AutoHideChanged(QDockWidget* pane, bool on);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry
    {
        QPointer<QDockWidget> pane;
        Qt::DockWidgetArea side = Qt::LeftDockWidgetArea;
        int extent = 0;
        QString after;      // the docked pane it followed in its area
        QString tabbedWith; // a pane of its tab group
        bool shown = true;  // its mode shows it
        QDockWidget::DockWidgetFeatures features;
        AutoHideTab* tab = nullptr; // owned by the side's bar
    };

    Entry* Find(const QDockWidget* pane);
    const Entry* Find(const QDockWidget* pane) const;
    QDockWidget* FindDock(const QString& name) const;
    void PinOff(QDockWidget* pane, Qt::DockWidgetArea side, int extent, const QString& after,
                const QString& tabbedWith);
    void PinBack(Entry entry);
    void OnTabHovered(QDockWidget* pane, bool inside);
    void OnFocusChanged();
    void CheckHide();
    QRect DockRegion() const;
    bool PointerInside() const;

    QMainWindow* m_window;
    Qt::DockWidgetAreas m_sides;
    std::vector<Entry> m_entries;
    std::map<Qt::DockWidgetArea, AutoHideBar*> m_bars; // Qt children of the window
    QPointer<QDockWidget> m_slid;
    QPointer<QDockWidget> m_hoverPane;
    bool m_pointerInPane = false;
    bool m_pointerInTab = false;
    QTimer m_hoverTimer;
    QTimer m_hideTimer;
    std::unique_ptr<QPropertyAnimation> m_animation;
    QMetaObject::Connection m_focusConnection;
};
