#pragma once

#include <QTest>
#include <QWidget>
#include <QWindow>

namespace support {

// How long a test waits for a state before it fails: long, because a loaded
// machine may be slow; a passing test never waits it out.
constexpr int kWaitMs = 30000;

// Runs the user-interface thread's events until `done()` holds or `ms` pass;
// the last value of `done()`. The one way tests wait: on a state, never on a
// clock.
template <typename Predicate> bool WaitFor(Predicate done, int ms = kWaitMs)
{
    return QTest::qWaitFor(done, ms);
}

// Until the widget's window is on screen (exposed), or is the active window.
inline bool WaitForExposed(QWidget* widget, int ms = kWaitMs)
{
    return WaitFor(
        [widget] {
            return widget->window()->windowHandle() && widget->window()->windowHandle()->isExposed();
        },
        ms);
}
inline bool WaitForActive(QWidget* widget, int ms = kWaitMs)
{
    return WaitFor([widget] { return widget->window()->isActiveWindow(); }, ms);
}

} // namespace support
