/*
 * Pins docked panes of one main window off onto per-side strips of tabs and slides them back in
 * over the view as overlays. SetAutoHide records an Entry with the pane's side, docked extent,
 * neighbouring pane names, shown state and features, takes the pane out of its dock and adds its
 * tab; PinBack docks it again from that record. A tab's hover leads through the hover timer to
 * SlideIn, and a click leads there directly. Pointer, focus and press events lead to SlideOut
 * through the hide timer, the focus signal and an application-wide event filter that SlideIn
 * installs. m_slid holds the pane that is in, and SaveState and RestoreState carry the entries by
 * object name.
 */
#include "framework/AutoHideManager.h"

#include <algorithm>
#include <utility>

#include <QApplication>
#include <QDataStream>
#include <QEvent>
#include <QIODevice>
#include <QLayout>
#include <QMainWindow>
#include <QPropertyAnimation>
#include <QStatusBar>
#include <QToolBar>

#include "framework/AutoHideBar.h"
#include "framework/AutoHideTab.h"

namespace {

constexpr quint32 kStateMagic = 0x41484944; // "AHID"
constexpr quint32 kStateVersion = 1;
// RestoreState rejects a saved count above this before it reads any pane record.
constexpr quint32 kMaxSavedPanes = 64;
// Saved extents are clamped to the range from 0 to this value on restore.
constexpr int kMaxExtent = 20000;
// The smallest extent a slid-in pane gets when the docking region has that much room; see
// SlideRect.
constexpr int kMinSlideExtent = 40;

// One Timing for the whole process, shared by every manager. The timers and the animation read it
// each time they start, so a change applies from the next hover, hide or slide.
AutoHideManager::Timing& CurrentTiming()
{
    static AutoHideManager::Timing timing;
    return timing;
}

bool IsVertical(Qt::DockWidgetArea side)
{
    return side == Qt::LeftDockWidgetArea || side == Qt::RightDockWidgetArea;
}

bool IsSide(int value)
{
    return value == Qt::LeftDockWidgetArea || value == Qt::RightDockWidgetArea ||
           value == Qt::TopDockWidgetArea || value == Qt::BottomDockWidgetArea;
}

// Where a pane of this size starts its slide: just outside its side.
QPoint OffsetOutside(const QRect& target, Qt::DockWidgetArea side)
{
    // Example: a 300x500 target at (10,20) on the left starts at (-290,20), with its right edge
    // just touching the target's left edge. Top is the default case, so any other value starts the
    // pane above the target.
    switch (side) {
    case Qt::LeftDockWidgetArea:
        return target.topLeft() - QPoint(target.width(), 0);
    case Qt::RightDockWidgetArea:
        return target.topLeft() + QPoint(target.width(), 0);
    case Qt::BottomDockWidgetArea:
        return target.topLeft() + QPoint(0, target.height());
    default:
        return target.topLeft() - QPoint(0, target.height());
    }
}

// The first control of the pane that takes the keyboard, else the pane.
QWidget* FocusTarget(QDockWidget* pane)
{
    // A pane with no content widget gets the focus itself.
    if (QWidget* content = pane->widget()) {
        if (content->focusPolicy() & Qt::TabFocus)
            return content;
        // Descendants are tried in the order findChildren returns them. The first one that takes
        // Tab focus, shows along with the pane and is enabled wins.
        for (QWidget* child : content->findChildren<QWidget*>()) {
            if ((child->focusPolicy() & Qt::TabFocus) && child->isVisibleTo(pane) && child->isEnabled())
                return child;
        }
    }
    return pane;
}

} // namespace

// A bar is made only for each side in sides, so Bar returns null for the others and CanAutoHide
// refuses panes docked there.
AutoHideManager::AutoHideManager(QMainWindow* window, Qt::DockWidgetAreas sides)
    : QObject(window), m_window(window), m_sides(sides)
{
    setObjectName(QStringLiteral("autoHideManager"));
    for (Qt::DockWidgetArea side :
         {Qt::LeftDockWidgetArea, Qt::RightDockWidgetArea, Qt::TopDockWidgetArea, Qt::BottomDockWidgetArea}) {
        if (!(sides & side))
            continue;
        auto* bar = new AutoHideBar(side, window);
        switch (side) {
        case Qt::LeftDockWidgetArea:
            window->addToolBar(Qt::LeftToolBarArea, bar);
            break;
        case Qt::RightDockWidgetArea:
            window->addToolBar(Qt::RightToolBarArea, bar);
            break;
        case Qt::BottomDockWidgetArea:
            window->addToolBar(Qt::BottomToolBarArea, bar);
            break;
        default:
            // Below whatever the top already holds, on a line of its own.
            window->addToolBarBreak(Qt::TopToolBarArea);
            window->addToolBar(Qt::TopToolBarArea, bar);
            break;
        }
        // Bars start hidden; a bar's UpdateVisibility shows it once one of its tabs shows.
        bar->hide();
        m_bars[side] = bar;
    }
    m_hoverTimer.setSingleShot(true);
    m_hideTimer.setSingleShot(true);
    // When the timer fires, the pane slides in only if it still exists and the pointer is still on
    // a tab. Leaving the tab stops the timer earlier.
    connect(&m_hoverTimer, &QTimer::timeout, this, [this] {
        if (m_hoverPane && m_pointerInTab)
            SlideIn(m_hoverPane, false);
    });
    connect(&m_hideTimer, &QTimer::timeout, this, [this] { CheckHide(); });
    // Any focus change anywhere in the application may slide the pane out; see OnFocusChanged.
    m_focusConnection = connect(qApp, &QApplication::focusChanged, this, [this] { OnFocusChanged(); });
    // Watches the window for Resize, which slides any pane out at once, since its SlideRect no
    // longer fits.
    window->installEventFilter(this);
}

AutoHideManager::~AutoHideManager()
{
    // Focus changes still fire while the window's children go.
    disconnect(m_focusConnection);
    // SlideIn installs the manager on the whole application, so it is removed here in case a pane
    // is still slid in.
    if (qApp)
        qApp->removeEventFilter(this);
    if (m_animation)
        m_animation->stop();
}

AutoHideManager* AutoHideManager::Of(const QWidget* widget)
{
    // Walks up to the nearest main window and looks only among its direct children, where the
    // constructor puts the manager by parenting it to the window. With nested main windows, the
    // walk stops at the innermost one.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<const QMainWindow*>(w))
            return w->findChild<AutoHideManager*>(QString(), Qt::FindDirectChildrenOnly);
    }
    return nullptr;
}

AutoHideManager::Timing AutoHideManager::SetTiming(Timing timing)
{
    // Returns the previous timing, so a caller can put it back afterwards.
    return std::exchange(CurrentTiming(), timing);
}

AutoHideManager::Entry* AutoHideManager::Find(const QDockWidget* pane)
{
    for (Entry& e : m_entries) {
        // A null pane never matches, although an entry whose QPointer went null after its pane was
        // deleted also holds null.
        if (pane && e.pane == pane)
            return &e;
    }
    return nullptr;
}

const AutoHideManager::Entry* AutoHideManager::Find(const QDockWidget* pane) const
{
    return const_cast<AutoHideManager*>(this)->Find(pane);
}

QDockWidget* AutoHideManager::FindDock(const QString& name) const
{
    // findChild treats an empty name as matching any name; this early return keeps an entry with
    // no recorded neighbour from matching the first dock it finds.
    if (name.isEmpty())
        return nullptr;
    return m_window->findChild<QDockWidget*>(name, Qt::FindDirectChildrenOnly);
}

bool AutoHideManager::CanAutoHide(const QDockWidget* pane) const
{
    // A pane that is already auto-hidden is refused, so pinning it off twice makes SetAutoHide
    // return false.
    if (!pane || pane->isFloating() || IsAutoHidden(pane))
        return false;
    const Qt::DockWidgetArea side = m_window->dockWidgetArea(const_cast<QDockWidget*>(pane));
    return side != Qt::NoDockWidgetArea && (m_sides & side) && m_bars.count(side);
}

bool AutoHideManager::IsAutoHidden(const QDockWidget* pane) const
{
    return Find(pane) != nullptr;
}

Qt::DockWidgetArea AutoHideManager::SideOf(const QDockWidget* pane) const
{
    const Entry* e = Find(pane);
    return e ? e->side : Qt::NoDockWidgetArea;
}

int AutoHideManager::ExtentOf(const QDockWidget* pane) const
{
    const Entry* e = Find(pane);
    return e ? e->extent : 0;
}

AutoHideTab* AutoHideManager::TabOf(const QDockWidget* pane) const
{
    const Entry* e = Find(pane);
    return e ? e->tab : nullptr;
}

AutoHideBar* AutoHideManager::Bar(Qt::DockWidgetArea side) const
{
    const auto it = m_bars.find(side);
    return it == m_bars.end() ? nullptr : it->second;
}

void AutoHideManager::UpdateBars()
{
    for (const auto& [side, bar] : m_bars)
        bar->UpdateVisibility();
}

bool AutoHideManager::SetAutoHide(QDockWidget* pane, bool on)
{
    if (on) {
        if (!CanAutoHide(pane))
            return false;
        const Qt::DockWidgetArea side = m_window->dockWidgetArea(pane);
        const bool vertical = IsVertical(side);
        // The extent is the pane's size across its side at the moment of pinning: its width on the
        // left and right, its height on top and bottom. SlideRect and PinBack reuse it.
        const int extent = vertical ? pane->width() : pane->height();
        // Its place: a pane of its tab group, else the docked pane before it.
        QString tabbedWith;
        // The first visible pane of its tab group becomes the place to tab it back into.
        for (QDockWidget* other : m_window->tabifiedDockWidgets(pane)) {
            if (!other->isHidden()) {
                tabbedWith = other->objectName();
                break;
            }
        }
        QString after;
        // Without a tab group, the nearest visible docked pane of the same area that lies before
        // it along the side is recorded. Example: left panes at y 0 and 200, this one at y 400:
        // after names the one at 200.
        if (tabbedWith.isEmpty()) {
            int best = -1;
            const int own = vertical ? pane->y() : pane->x();
            for (QDockWidget* other :
                 m_window->findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
                if (other == pane || other->isHidden() || other->isFloating() ||
                    m_window->dockWidgetArea(other) != side || IsAutoHidden(other))
                    continue;
                const int pos = vertical ? other->y() : other->x();
                if (pos < own && pos > best) {
                    best = pos;
                    after = other->objectName();
                }
            }
        }
        PinOff(pane, side, extent, after, tabbedWith);
        return true;
    }
    Entry* e = Find(pane);
    if (!e)
        return false;
    // A slid-in pane goes out at once, without animation, before it is docked again.
    if (m_slid == pane)
        SlideOut(false);
    // The entry is copied before the erase invalidates e. PinBack then finds the pane no longer
    // auto-hidden, which its own checks rely on.
    const Entry entry = *e;
    m_entries.erase(m_entries.begin() + (e - m_entries.data()));
    PinBack(entry);
    return true;
}

void AutoHideManager::PinOff(QDockWidget* pane, Qt::DockWidgetArea side, int extent, const QString& after,
                             const QString& tabbedWith)
{
    Entry e;
    e.pane = pane;
    e.side = side;
    e.extent = extent;
    e.after = after;
    e.tabbedWith = tabbedWith;
    // Whether the pane showed before pinning. A hidden pane gets a hidden tab and comes back only
    // through ShowPane.
    e.shown = !pane->isHidden();
    // Saved so that PinBack can give back the features that setFeatures clears below.
    e.features = pane->features();
    AutoHideBar* bar = Bar(side);
    e.tab = bar->AddTab(pane->windowTitle());
    AutoHideTab* tab = e.tab;
    // The tab's handlers hold a QPointer, so they do nothing once the pane has been deleted while
    // pinned off.
    QPointer<QDockWidget> guarded(pane);
    connect(tab, &QAbstractButton::clicked, this, [this, guarded] {
        if (guarded)
            SlideIn(guarded, true);
    });
    connect(tab, &AutoHideTab::Hovered, this, [this, guarded](bool inside) {
        if (guarded)
            OnTabHovered(guarded, inside);
    });
    m_window->removeDockWidget(pane); // hides it
    // Recorded before the features change, so that the pane sees itself auto-hidden.
    m_entries.push_back(e);
    bar->SetTabShown(tab, e.shown);
    // While out of its dock the pane neither drags nor floats.
    pane->setFeatures(QDockWidget::NoDockWidgetFeatures);
    // Lets the filter see Enter and Leave on the pane while it is slid in; PinBack removes it
    // again.
    pane->installEventFilter(this);
    emit AutoHideChanged(pane, true);
}

void AutoHideManager::PinBack(Entry entry)
{
    QDockWidget* pane = entry.pane;
    // The tab goes even when the pane was deleted; RemoveTab deletes it.
    if (AutoHideBar* bar = Bar(entry.side))
        bar->RemoveTab(entry.tab);
    // For a deleted pane the work ends here, and no signal is emitted.
    if (!pane)
        return;
    pane->removeEventFilter(this);
    pane->setFeatures(entry.features);
    const bool vertical = IsVertical(entry.side);
    // Neighbours are looked up again by name. One that was deleted, floated, moved to another area
    // or auto-hidden itself is passed over by usable().
    QDockWidget* sibling = FindDock(entry.tabbedWith);
    QDockWidget* before = FindDock(entry.after);
    auto usable = [&](QDockWidget* other) {
        return other && other != pane && !other->isFloating() && !IsAutoHidden(other) &&
               m_window->dockWidgetArea(other) == entry.side;
    };
    // The order of preference is the tab group, then a split after the recorded neighbour (below
    // it on left and right), then the end of the side.
    if (usable(sibling))
        m_window->tabifyDockWidget(sibling, pane);
    else if (usable(before))
        m_window->splitDockWidget(before, pane, vertical ? Qt::Vertical : Qt::Horizontal);
    else
        m_window->addDockWidget(entry.side, pane);
    pane->setVisible(entry.shown);
    // Only a shown pane with a recorded extent is resized, across its side: horizontally on the
    // left and right, vertically on top and bottom.
    if (entry.shown && entry.extent > 0)
        m_window->resizeDocks({pane}, {entry.extent}, vertical ? Qt::Horizontal : Qt::Vertical);
    emit AutoHideChanged(pane, false);
}

void AutoHideManager::ShowPane(QDockWidget* pane, bool show)
{
    Entry* e = Find(pane);
    if (!e)
        return;
    // Showing does not slide the pane in; it only shows the tab again. Hiding the pane that is in
    // takes it out at once.
    e->shown = show;
    if (!show && m_slid == pane)
        SlideOut(false);
    if (AutoHideBar* bar = Bar(e->side))
        bar->SetTabShown(e->tab, show);
}

QRect AutoHideManager::DockRegion() const
{
    // Between the window's menu, tool and status bars: where the view and the
    // docks are laid out. The docks' own geometries are no guide: a tab that is
    // not the current one of its group keeps whatever place it last had (the
    // screen position it floated at, say).
    QRect region = m_window->rect();
    if (QWidget* menu = m_window->menuWidget(); menu && !menu->isHidden())
        region.setTop(std::max(region.top(), menu->geometry().bottom() + 1));
    for (QStatusBar* status : m_window->findChildren<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!status->isHidden())
            region.setBottom(std::min(region.bottom(), status->geometry().top() - 1));
    }
    // This includes the auto-hide bars, which are toolbars of the window, so a slid-in pane sits
    // beside its visible strip rather than under it.
    for (QToolBar* bar : m_window->findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (bar->isHidden() || bar->isFloating())
            continue;
        const QRect g = bar->geometry();
        switch (m_window->toolBarArea(bar)) {
        case Qt::TopToolBarArea:
            region.setTop(std::max(region.top(), g.bottom() + 1));
            break;
        case Qt::BottomToolBarArea:
            region.setBottom(std::min(region.bottom(), g.top() - 1));
            break;
        case Qt::LeftToolBarArea:
            region.setLeft(std::max(region.left(), g.right() + 1));
            break;
        case Qt::RightToolBarArea:
            region.setRight(std::min(region.right(), g.left() - 1));
            break;
        default:
            break;
        }
    }
    return region;
}

QRect AutoHideManager::SlideRect(const QDockWidget* pane) const
{
    const Entry* e = Find(pane);
    if (!e)
        return {};
    const QRect region = DockRegion();
    const bool vertical = IsVertical(e->side);
    const int room = vertical ? region.width() : region.height();
    // The extent is clamped to the room, with a floor of kMinSlideExtent, or of the room when that
    // is smaller. Example: extent 10 in room 600 gives 40, 900 in 600 gives 600, 250 in 30 gives
    // 30, and a negative room gives 0.
    const int extent = std::clamp(e->extent, std::min(kMinSlideExtent, room), std::max(room, 0));
    switch (e->side) {
    case Qt::LeftDockWidgetArea:
        return QRect(region.left(), region.top(), extent, region.height());
    case Qt::RightDockWidgetArea:
        // right() + 1 is the first column past the region, so the rectangle ends flush with the
        // region's right edge.
        return QRect(region.right() + 1 - extent, region.top(), extent, region.height());
    case Qt::BottomDockWidgetArea:
        return QRect(region.left(), region.bottom() + 1 - extent, region.width(), extent);
    default:
        return QRect(region.left(), region.top(), region.width(), extent);
    }
}

void AutoHideManager::SlideIn(QDockWidget* pane, bool activate)
{
    Entry* e = Find(pane);
    // A pane hidden with ShowPane, or a window that is not shown, never gets a slide.
    if (!e || !e->shown || !m_window->isVisible())
        return;
    m_hoverTimer.stop();
    m_hideTimer.stop();
    if (m_slid && m_slid != pane)
        SlideOut(false);
    // A strip just shown or a pane just pinned off: the docks take their places first.
    if (QLayout* layout = m_window->layout())
        layout->activate();
    const QRect target = SlideRect(pane);
    // Sliding in the pane that is already in only resizes and moves it into place, with no new
    // animation.
    const bool already = m_slid == pane && pane->isVisible();
    if (m_animation)
        m_animation->stop();
    pane->resize(target.size());
    const int slideMs = CurrentTiming().slideMs;
    if (already || slideMs <= 0) {
        pane->move(target.topLeft());
    } else {
        pane->move(OffsetOutside(target, e->side));
        // A new animation replaces, and so deletes, any earlier one held in m_animation.
        m_animation = std::make_unique<QPropertyAnimation>(pane, "pos");
        m_animation->setDuration(slideMs);
        m_animation->setStartValue(pane->pos());
        m_animation->setEndValue(target.topLeft());
        m_animation->setEasingCurve(QEasingCurve::OutCubic);
    }
    pane->show();
    pane->raise();
    // The strips stay above, so the pane comes out from under its tab.
    for (const auto& [side, bar] : m_bars) {
        if (!bar->isHidden())
            bar->raise();
    }
    // Only an animation made in this call starts. For a pane that is already in, or a zero slide
    // time, the earlier animation stays stopped.
    if (m_animation && m_animation->state() != QAbstractAnimation::Running && !already && slideMs > 0)
        m_animation->start();
    m_slid = pane;
    // The pane may land under the pointer; without this, CheckHide would take the pointer for
    // away.
    m_pointerInPane = pane->underMouse();
    // The application-wide filter sees every press, so a click outside the pane can slide it out;
    // SlideOut removes the filter.
    qApp->installEventFilter(this);
    // A click on the tab activates the pane, while a hover does not, so hovering never takes the
    // focus from the view.
    if (activate)
        FocusTarget(pane)->setFocus(Qt::OtherFocusReason);
}

bool AutoHideManager::Busy() const
{
    return m_hoverTimer.isActive() || m_hideTimer.isActive() ||
           (m_animation && m_animation->state() == QAbstractAnimation::Running);
}

void AutoHideManager::SlideOut(bool animate)
{
    if (!m_slid)
        return;
    QPointer<QDockWidget> pane = m_slid;
    // m_slid is cleared first, so the focus change that follows and the animation's finished
    // handler both find no pane slid in.
    m_slid = nullptr;
    m_hideTimer.stop();
    m_pointerInPane = false;
    qApp->removeEventFilter(this);
    if (m_animation)
        m_animation->stop();
    // The focus goes back to the view before the pane hides.
    if (QWidget* focus = QApplication::focusWidget(); focus && (focus == pane || pane->isAncestorOf(focus))) {
        QWidget* central = m_window->centralWidget();
        QWidget* into = central;
        if (central) {
            // The focus goes to the first shown direct child of the central widget that takes any
            // focus, else to the central widget itself. With no central widget, the focus is left
            // where it is.
            for (QWidget* child : central->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
                if (!child->isHidden() && child->focusPolicy() != Qt::NoFocus) {
                    into = child;
                    break;
                }
            }
        }
        if (into)
            into->setFocus(Qt::OtherFocusReason);
    }
    const Entry* e = Find(pane);
    const int slideMs = CurrentTiming().slideMs;
    // Animated only when asked, with a positive slide time, a pane still auto-hidden and still
    // visible; otherwise it hides at once.
    if (animate && slideMs > 0 && e && pane->isVisible()) {
        m_animation = std::make_unique<QPropertyAnimation>(pane.data(), "pos");
        m_animation->setDuration(slideMs);
        m_animation->setStartValue(pane->pos());
        m_animation->setEndValue(OffsetOutside(pane->geometry(), e->side));
        m_animation->setEasingCurve(QEasingCurve::InCubic);
        // The pane hides at the end only if it was not slid in again meanwhile, which would have
        // set m_slid back to it.
        connect(m_animation.get(), &QAbstractAnimation::finished, this, [this, pane] {
            if (pane && m_slid != pane)
                pane->hide();
        });
        m_animation->start();
    } else {
        pane->hide();
    }
}

bool AutoHideManager::PointerInside() const
{
    return m_pointerInPane || m_pointerInTab;
}

void AutoHideManager::OnTabHovered(QDockWidget* pane, bool inside)
{
    m_pointerInTab = inside;
    if (inside) {
        // Back on the tab of the pane that is in: the pane stays, and no hover timer starts.
        if (m_slid == pane) {
            m_hideTimer.stop();
            return;
        }
        // Another pane's tab: it is remembered and slides in when the hover timer fires.
        // m_pointerInTab is shared by all tabs.
        m_hoverPane = pane;
        m_hoverTimer.start(CurrentTiming().hoverMs);
        return;
    }
    // Leaving any tab cancels a pending hover; leaving the tab of the pane that is in starts the
    // hide delay.
    m_hoverTimer.stop();
    if (m_slid == pane)
        m_hideTimer.start(CurrentTiming().hideMs);
}

void AutoHideManager::OnFocusChanged()
{
    if (!m_slid)
        return;
    QWidget* focus = QApplication::focusWidget();
    // A null focus, as when no widget of the program has it, leaves the pane in.
    const bool inside = focus && (focus == m_slid || m_slid->isAncestorOf(focus));
    // The focus moved elsewhere in the program while the pointer is away.
    if (!inside && focus && !PointerInside())
        SlideOut(true);
}

void AutoHideManager::CheckHide()
{
    // Called by the hide timer. The pointer back on the pane or on a tab keeps the pane in.
    if (!m_slid || PointerInside())
        return;
    QWidget* focus = QApplication::focusWidget();
    if (focus && (focus == m_slid || m_slid->isAncestorOf(focus)))
        return; // the user works in it: it stays until a click elsewhere
    SlideOut(true);
}

bool AutoHideManager::eventFilter(QObject* watched, QEvent* event)
{
    // Receives events of the window, of each pinned-off pane and, while a pane is slid in, of
    // every object in the application.
    switch (event->type()) {
    case QEvent::Enter:
        // Enter and Leave count only for the pane that is in; other panes' events pass through
        // unchanged.
        if (watched == m_slid) {
            m_pointerInPane = true;
            m_hideTimer.stop();
        }
        break;
    case QEvent::Leave:
        if (watched == m_slid) {
            m_pointerInPane = false;
            m_hideTimer.start(CurrentTiming().hideMs);
        }
        break;
    case QEvent::Resize:
        if (watched == m_window)
            SlideOut(false);
        break;
    case QEvent::MouseButtonPress:
    // A press in the pane, on its own tab, or in a popup window such as a menu opened from it
    // keeps the pane in. Any other press slides it out, animated.
    case QEvent::MouseButtonDblClick: {
        auto* w = qobject_cast<QWidget*>(watched);
        if (!m_slid || !w)
            break;
        const Entry* e = Find(m_slid);
        const bool inPane = w == m_slid || m_slid->isAncestorOf(w);
        const bool onTab = e && (w == e->tab || (e->tab && e->tab->isAncestorOf(w)));
        const bool inPopup = w->window()->windowType() == Qt::Popup;
        if (!inPane && !onTab && !inPopup)
            SlideOut(true);
        break;
    }
    default:
        break;
    }
    // Events are never consumed here; each one goes on to its receiver.
    return QObject::eventFilter(watched, event);
}

QByteArray AutoHideManager::SaveState() const
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    // A fixed stream version, which RestoreState also sets, so both sides read and write the same
    // encoding.
    out.setVersion(QDataStream::Qt_6_0);
    // Counted first so the header matches the records: entries whose pane was deleted are skipped
    // in both loops.
    quint32 count = 0;
    for (const Entry& e : m_entries)
        count += e.pane ? 1 : 0;
    out << kStateMagic << kStateVersion << count;
    for (const Entry& e : m_entries) {
        if (!e.pane)
            continue;
        // Panes are saved by object name. The tab's shown state and the pane's features are not
        // saved.
        out << e.pane->objectName() << qint32(e.side) << qint32(e.extent) << e.after << e.tabbedWith;
    }
    return data;
}

bool AutoHideManager::RestoreState(const QByteArray& state)
{
    QDataStream in(state);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0, version = 0, count = 0;
    in >> magic >> version >> count;
    // A wrong header or version, or a count over kMaxSavedPanes, rejects the whole state before
    // any pane changes.
    if (in.status() != QDataStream::Ok || magic != kStateMagic || version != kStateVersion ||
        count > kMaxSavedPanes)
        return false;
    bool all = true;
    for (quint32 i = 0; i < count; ++i) {
        QString name, after, tabbedWith;
        qint32 side = 0, extent = 0;
        in >> name >> side >> extent >> after >> tabbedWith;
        // A truncated record stops the restore, and panes pinned off by earlier records stay
        // pinned off.
        if (in.status() != QDataStream::Ok)
            return false;
        QDockWidget* pane = FindDock(name);
        const auto area = static_cast<Qt::DockWidgetArea>(side);
        // An unknown name, a value that is not a single edge, a side without a bar, or a pane
        // already auto-hidden or floating is skipped. It makes the result false while later
        // records still apply.
        if (!pane || !IsSide(side) || !(m_sides & area) || !Bar(area) || IsAutoHidden(pane) ||
            pane->isFloating()) {
            all = false;
            continue;
        }
        // The pane is pinned to the saved side even if it is docked elsewhere now, and its shown
        // state is taken as it is at this moment.
        PinOff(pane, area, std::clamp<int>(extent, 0, kMaxExtent), after, tabbedWith);
    }
    return all;
}
