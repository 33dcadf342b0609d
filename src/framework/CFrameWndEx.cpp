#include "framework/CFrameWndEx.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include <QChildEvent>
#include <QDockWidget>
#include <QGuiApplication>
#include <QLayout>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QSettings>
#include <QWindow>

#include "framework/AutoHideManager.h"
#include "framework/CWinAppEx.h"

namespace {

QString WorkspaceGroup(const QWidget* frame)
{
    const QString name = frame->objectName().isEmpty() ? QStringLiteral("MainFrame") : frame->objectName();
    return QStringLiteral("Workspace/") + name;
}

// Bounds of a stored floating place: no screen is larger.
constexpr int kMaxStoredCoordinate = 1 << 20;
constexpr int kMaxStoredExtent = 1 << 16;
// The part of a floating pane's top edge that must be on a screen to grab it.
constexpr int kReachableCaption = 20;

QRect AvailableScreens()
{
    QRect all;
    for (QScreen* screen : QGuiApplication::screens())
        all = all.united(screen->availableGeometry());
    return all;
}

QList<QDockWidget*> FloatingDocks(const QWidget* frame)
{
    QList<QDockWidget*> docks;
    for (QDockWidget* dock : frame->findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (dock->isFloating() && !dock->objectName().isEmpty())
            docks.append(dock);
    }
    return docks;
}

constexpr Qt::DockWidgetArea kSides[] = {Qt::LeftDockWidgetArea, Qt::RightDockWidgetArea, Qt::TopDockWidgetArea,
                                         Qt::BottomDockWidgetArea};

bool AcrossIsWidth(Qt::DockWidgetArea area)
{
    return area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea;
}

bool Plausible(const QRect& rect)
{
    return rect.isValid() && std::abs(rect.x()) <= kMaxStoredCoordinate &&
           std::abs(rect.y()) <= kMaxStoredCoordinate && rect.width() <= kMaxStoredExtent &&
           rect.height() <= kMaxStoredExtent;
}

} // namespace

QRect CFrameWndEx::PlaceOnScreen(const QRect& saved, const QRect& savedScreens, const QRect& screens,
                                 const QRect& screen)
{
    if (!saved.isValid() || !screen.isValid())
        return saved;
    const QRect caption(saved.x(), saved.y(), saved.width(), std::min(saved.height(), kReachableCaption));
    const bool sameRoom = savedScreens.isValid() && screens.contains(savedScreens);
    const bool reachable = caption.intersected(screens).width() >= std::min(saved.width(), kReachableCaption) &&
                           caption.intersected(screens).height() >= caption.height();
    const bool fits = saved.width() <= screens.width() && saved.height() <= screens.height();
    if (sameRoom && reachable && fits)
        return saved;
    QRect placed(saved.topLeft(), saved.size().boundedTo(screen.size()));
    placed.moveLeft(std::clamp(placed.left(), screen.left(), screen.right() + 1 - placed.width()));
    placed.moveTop(std::clamp(placed.top(), screen.top(), screen.bottom() + 1 - placed.height()));
    return placed;
}

CFrameWndEx::CFrameWndEx(QWidget* parent) : CFrameWnd(parent)
{
    // The separators are the frame's own: it does not see their drags otherwise.
    installEventFilter(this);
}

void CFrameWndEx::SetDockExtent(Qt::DockWidgetArea side, int extent)
{
    if (side != Qt::NoDockWidgetArea && extent > 0)
        m_dockExtents[side] = std::min(extent, kMaxStoredExtent);
}

int CFrameWndEx::DockExtent(Qt::DockWidgetArea side) const
{
    const auto it = m_dockExtents.find(side);
    return it == m_dockExtents.end() ? 0 : it->second;
}

QList<QDockWidget*> CFrameWndEx::DockedPanes(Qt::DockWidgetArea side) const
{
    // Docked and shown; a tab that is not the current one of its group lies
    // outside the frame.
    QList<QDockWidget*> docks;
    for (QDockWidget* dock : findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (dock->isHidden() || dock->isFloating() || dockWidgetArea(dock) != side ||
            !dock->geometry().intersects(rect()))
            continue;
        docks.append(dock);
    }
    return docks;
}

int CFrameWndEx::SideExtent(Qt::DockWidgetArea side) const
{
    QRect used;
    for (QDockWidget* dock : DockedPanes(side))
        used = used.united(dock->geometry());
    return AcrossIsWidth(side) ? used.width() : used.height();
}

void CFrameWndEx::RememberDockExtents(Qt::DockWidgetArea only)
{
    if (!isVisible())
        return;
    for (Qt::DockWidgetArea side : kSides) {
        if (only == Qt::NoDockWidgetArea || side == only)
            SetDockExtent(side, SideExtent(side));
    }
}

void CFrameWndEx::OnDockPlaced()
{
    // Once the layout has placed it (and the pane has taken a usable size).
    // Not the places a loaded workspace gives: those may be squeezed.
    QPointer<QDockWidget> dock = qobject_cast<QDockWidget*>(sender());
    QTimer::singleShot(0, this, [this, dock, loads = m_loads] {
        if (!dock || loads != m_loads)
            return;
        if (layout())
            layout()->activate();
        if (!dock->isFloating())
            RememberDockExtents(dockWidgetArea(dock));
    });
}

bool CFrameWndEx::event(QEvent* event)
{
    if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished) {
        if (auto* dock = qobject_cast<QDockWidget*>(static_cast<QChildEvent*>(event)->child())) {
            connect(dock, &QDockWidget::dockLocationChanged, this, &CFrameWndEx::OnDockPlaced,
                    Qt::UniqueConnection);
            connect(dock, &QDockWidget::topLevelChanged, this, &CFrameWndEx::OnDockPlaced,
                    Qt::UniqueConnection);
        }
    }
    return CFrameWnd::event(event);
}

void CFrameWndEx::RestoreDockExtents(Qt::Orientation orientation)
{
    QList<QDockWidget*> docks;
    QList<int> extents;
    for (Qt::DockWidgetArea side : kSides) {
        if (AcrossIsWidth(side) != (orientation == Qt::Horizontal))
            continue;
        const QList<QDockWidget*> shown = DockedPanes(side);
        const int current = SideExtent(side);
        const int wanted = DockExtent(side);
        if (shown.isEmpty() || wanted <= current)
            continue;
        // One of the side's panes takes what the side lacks.
        QDockWidget* dock = shown.front();
        docks.append(dock);
        extents.append((AcrossIsWidth(side) ? dock->width() : dock->height()) + wanted - current);
    }
    if (docks.isEmpty())
        return;
    // The layout gives the panes what the view can spare, up to these.
    resizeDocks(docks, extents, orientation);
    if (layout())
        layout()->activate();
}

bool CFrameWndEx::eventFilter(QObject* watched, QEvent* event)
{
    // The end of a drag of the separators between the panes and the view.
    if (watched == this && event->type() == QEvent::MouseButtonRelease)
        RememberDockExtents();
    return CFrameWnd::eventFilter(watched, event);
}

void CFrameWndEx::resizeEvent(QResizeEvent* event)
{
    CFrameWnd::resizeEvent(event);
    // Made larger again: the panes squeezed on the way down get their room back.
    if (!isVisible() || !event->oldSize().isValid())
        return;
    if (event->size().width() > event->oldSize().width())
        RestoreDockExtents(Qt::Horizontal);
    if (event->size().height() > event->oldSize().height())
        RestoreDockExtents(Qt::Vertical);
}

void CFrameWndEx::RecalcLayout(bool bNotify)
{
    CFrameWnd::RecalcLayout(bNotify);
    AdjustClientArea();
}

void CFrameWndEx::AdjustClientArea() {}

AutoHideManager* CFrameWndEx::EnableAutoHidePanes(Qt::DockWidgetAreas sides)
{
    if (!m_autoHide)
        m_autoHide = new AutoHideManager(this, sides);
    return m_autoHide;
}

void CFrameWndEx::SaveWorkspaceState() const
{
    // A slid-in pane is saved as the tab it came from.
    if (m_autoHide)
        m_autoHide->SlideOut(false);
    std::unique_ptr<QSettings> settings = CWinAppEx::OpenSettings();
    settings->beginGroup(WorkspaceGroup(this));
    settings->setValue(QStringLiteral("Geometry"), saveGeometry());
    settings->setValue(QStringLiteral("State"), saveState());
    if (m_autoHide)
        settings->setValue(QStringLiteral("AutoHide"), m_autoHide->SaveState());
    else
        settings->remove(QStringLiteral("AutoHide"));
    // The docking layout keeps floating places too, but brings them back
    // squeezed onto the screen; these are kept as the user left them.
    settings->remove(QStringLiteral("Floating"));
    settings->beginGroup(QStringLiteral("Floating"));
    settings->setValue(QStringLiteral("Screens"), AvailableScreens());
    for (QDockWidget* dock : FloatingDocks(this))
        settings->setValue(dock->objectName(), dock->geometry());
    settings->endGroup();
    settings->endGroup();
}

bool CFrameWndEx::LoadWorkspaceState()
{
    std::unique_ptr<QSettings> settings = CWinAppEx::OpenSettings();
    settings->beginGroup(WorkspaceGroup(this));
    const QByteArray geometry = settings->value(QStringLiteral("Geometry")).toByteArray();
    const QByteArray state = settings->value(QStringLiteral("State")).toByteArray();
    const QByteArray autoHide = settings->value(QStringLiteral("AutoHide")).toByteArray();
    bool restored = false;
    if (!geometry.isEmpty())
        restored = restoreGeometry(geometry);
    // A floating pane that comes on screen before the frame comes up beneath
    // it; one shown and hidden again at once may stay off screen for good. So
    // the layout restores them unmapped, and they show once the frame does.
    const bool early = !isVisible();
    const QList<QDockWidget*> docks = findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly);
    if (early) {
        for (QDockWidget* dock : docks)
            dock->setAttribute(Qt::WA_DontShowOnScreen, true);
    }
    if (!state.isEmpty())
        restored = restoreState(state) || restored;
    ++m_loads;

    const QRect screens = AvailableScreens();
    const QRect savedScreens = settings->value(QStringLiteral("Floating/Screens")).toRect();
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    m_floatingToShow.clear();
    for (QDockWidget* dock : FloatingDocks(this)) {
        const QRect saved = settings->value(QStringLiteral("Floating/") + dock->objectName()).toRect();
        if (Plausible(saved) && screen)
            dock->setGeometry(PlaceOnScreen(saved, Plausible(savedScreens) ? savedScreens : QRect(), screens,
                                            screen->availableGeometry()));
        if (early && !dock->isHidden()) {
            dock->hide();
            m_floatingToShow.append(dock);
        }
    }
    if (early) {
        for (QDockWidget* dock : docks)
            dock->setAttribute(Qt::WA_DontShowOnScreen, false);
    }
    settings->endGroup();
    if (m_autoHide) {
        if (!autoHide.isEmpty())
            m_autoHide->RestoreState(autoHide);
        m_autoHide->UpdateBars(); // the bar layout may have shown an empty strip
    }
    return restored;
}

void CFrameWndEx::showEvent(QShowEvent* event)
{
    CFrameWnd::showEvent(event);
    // After the frame's own window is mapped, which follows this event.
    if (!m_floatingToShow.isEmpty())
        QMetaObject::invokeMethod(this, &CFrameWndEx::ShowFloatingPanes, Qt::QueuedConnection);
}

void CFrameWndEx::ShowFloatingPanes()
{
    const QList<QPointer<QDockWidget>> docks = std::exchange(m_floatingToShow, {});
    for (const QPointer<QDockWidget>& dock : docks) {
        if (!dock || !dock->isFloating())
            continue;
        const QRect place = dock->geometry();
        if (QWindow* window = dock->windowHandle())
            window->setTransientParent(windowHandle());
        dock->show();
        dock->setGeometry(place);
        dock->raise();
    }
}

bool CFrameWndEx::OnClose()
{
    if (!CFrameWnd::OnClose())
        return false;
    CWinAppEx* app = CWinAppEx::AfxGetApp();
    if (app && app->m_pMainWnd == this)
        SaveWorkspaceState();
    return true;
}
