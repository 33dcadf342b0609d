#pragma once

#include <functional>

#include <QObject>
#include <QPointer>

#include "framework/CPoint.h"

class QEvent;
class QEventLoop;
class QTimer;
class QWidget;

// A nested event loop that follows the mouse over one widget until the left
// button goes up, as the program's drag loops need it (rectangle tracking,
// rotation). While it runs every key is swallowed, shortcuts included, and
// every mouse event goes to the callbacks instead of the widgets; everything
// else (paints, timers) is dispatched normally. It ends on the left-button
// release, Escape, a right-button press, or when the widget loses the mouse:
// another widget grabbed it, a popup opened, the window was deactivated or
// the widget went away. User-interface thread only.
class ModalMouseLoop : public QObject
{
public:
    enum class End
    {
        Released,
        Escape,
        RightButton,
        CaptureLost
    };

    explicit ModalMouseLoop(QWidget* wnd);
    ~ModalMouseLoop() override;

    // Mouse moves and the release, in the widget's coordinates. They may
    // repaint and run nested loops of their own.
    std::function<void(CPoint)> onMove;
    std::function<void(CPoint)> onRelease;

    // Grabs the mouse for the widget and runs until one of the endings.
    End Run();

    // True when some widget holds an explicit mouse grab: a drag must not
    // start then.
    static bool IsMouseCaptured();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool CaptureLost() const;
    void Finish(End how);
    CPoint WidgetPos(QObject* receiver, QEvent* event) const;

    QPointer<QWidget> m_wnd;
    QEventLoop* m_loop = nullptr;
    QTimer* m_watch = nullptr;
    bool m_windowWasActive = false;
    bool m_running = false;
    End m_end = End::CaptureLost;
};
