/*
 * Runs a nested QEventLoop that steals the mouse for one widget and reports its moves and
 * left-button release through callbacks. Run grabs the mouse, installs an application-wide event
 * filter and starts a 50 ms timer; the filter and the timer both test CaptureLost, and every
 * ending goes through Finish, which records the first reason and quits the loop. Run then removes
 * the filter, clears the pointers to its local loop and timer, and releases the grab only if the
 * widget still holds it.
 */
#include "framework/ModalMouseLoop.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

ModalMouseLoop::ModalMouseLoop(QWidget* wnd) : m_wnd(wnd) {}

ModalMouseLoop::~ModalMouseLoop() = default;

bool ModalMouseLoop::IsMouseCaptured()
{
    return QWidget::mouseGrabber() != nullptr;
}

ModalMouseLoop::End ModalMouseLoop::Run()
{
    // A widget already gone ends at once without a grab.
    if (!m_wnd)
        return End::CaptureLost;
    QEventLoop loop;
    QTimer watch;
    // These point at locals and are cleared before Run returns, so a later Finish never quits a
    // dead loop.
    m_loop = &loop;
    m_watch = &watch;
    m_running = true;
    m_end = End::CaptureLost;
    // Remembered so that only a window active at the start can count as deactivated.
    m_windowWasActive = m_wnd->window()->isActiveWindow();
    m_wnd->grabMouse();

    // A grab taken away while nothing else happens must still end the loop.
    watch.setInterval(50);
    QObject::connect(&watch, &QTimer::timeout, this, [this] {
        if (CaptureLost())
            Finish(End::CaptureLost);
    });
    watch.start();

    qApp->installEventFilter(this);
    if (m_running)
        loop.exec(QEventLoop::AllEvents);
    qApp->removeEventFilter(this);

    watch.stop();
    m_loop = nullptr;
    m_watch = nullptr;
    // A grab that another widget took stays with that widget.
    if (m_wnd && QWidget::mouseGrabber() == m_wnd)
        m_wnd->releaseMouse();
    return m_end;
}

bool ModalMouseLoop::CaptureLost() const
{
    if (!m_wnd || !m_wnd->isVisible())
        return true;
    if (QWidget::mouseGrabber() != m_wnd)
        return true;
    if (QApplication::activePopupWidget())
        return true;
    return m_windowWasActive && !m_wnd->window()->isActiveWindow();
}

void ModalMouseLoop::Finish(End how)
{
    // Only the first ending counts; a later timer tick or event cannot overwrite it.
    if (!m_running)
        return;
    m_running = false;
    m_end = how;
    if (m_loop)
        m_loop->quit();
}

CPoint ModalMouseLoop::WidgetPos(QObject* receiver, QEvent* event) const
{
    // Only mouse events reach this.
    const auto* me = static_cast<QMouseEvent*>(event);
    const QPoint local = me->position().toPoint();
    if (receiver == m_wnd)
        return CPoint(local);
    // Children of the widget map their local position; any other receiver goes through the global
    // position.
    if (auto* w = qobject_cast<QWidget*>(receiver); w && m_wnd->isAncestorOf(w))
        return CPoint(w->mapTo(m_wnd, local));
    return CPoint(m_wnd->mapFromGlobal(me->globalPosition().toPoint()));
}

bool ModalMouseLoop::eventFilter(QObject* watched, QEvent* event)
{
    // Events arriving after Finish, before the loop returns, pass through untouched.
    if (!m_running)
        return false;
    if (CaptureLost()) {
        Finish(End::CaptureLost);
        return false;
    }
    // Mouse events reach the window object first; they are taken only once
    // Qt has routed them to a widget, so that its own press state stays right.
    const bool toWidget = watched->isWidgetType();
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Accepted means "the widget takes this key": no shortcut fires.
        event->accept();
        return true;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            Finish(End::Escape);
        // Every key press is swallowed; only Escape ends the loop.
        return true;
    case QEvent::KeyRelease:
        return true;
    case QEvent::MouseMove:
        if (!toWidget)
            return false;
        if (onMove)
            onMove(WidgetPos(watched, event));
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (!toWidget)
            return false;
        // A left press is swallowed without ending the loop.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
            Finish(End::RightButton);
        return true;
    case QEvent::MouseButtonRelease:
        if (!toWidget)
            return false;
        // Releases of other buttons are swallowed and the loop goes on.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            if (onRelease)
                onRelease(WidgetPos(watched, event));
            Finish(End::Released);
        }
        return true;
    case QEvent::Show:
        // A popup may close again before the next check; its opening counts.
        if (toWidget && static_cast<QWidget*>(watched)->windowType() == Qt::Popup)
            Finish(End::CaptureLost);
        return false;
    case QEvent::WindowDeactivate:
        // Only the widget's own top-level window counts.
        if (watched == m_wnd->window() && m_windowWasActive)
            Finish(End::CaptureLost);
        return false;
    default:
        return false;
    }
}
