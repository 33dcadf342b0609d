/*
 * Plays a scripted list of steps one queued call at a time and builds mouse drags on it.
 * PressAndRun starts the player before pressing, so the queued plays run inside the drag loop that
 * the press opens. Finish, called once the press returns, runs any steps still left. A single-shot
 * guard timer starts only after the last step has run, and its fallback releases the button if the
 * loop is still going.
 */
#include "support/MouseScript.h"

#include <utility>

#include <QMetaObject>
#include <QPointer>
#include <QTest>
#include <QWidget>

namespace support {

namespace {

// Only ends a loop that missed its ending; a passing test never waits it out.
constexpr int kFallbackMs = 10000;

} // namespace

ScriptPlayer::ScriptPlayer(std::vector<Step> steps, Step fallback) : m_steps(std::move(steps))
{
    m_guard.setSingleShot(true);
    m_guard.setInterval(kFallbackMs);
    // The fallback is connected with m_context as receiver, so destroying the player also drops
    // the connection.
    QObject::connect(&m_guard, &QTimer::timeout, &m_context, std::move(fallback));
}

void ScriptPlayer::Start()
{
    Queue();
}

void ScriptPlayer::Finish()
{
    // Setting the flag first makes any Play still queued return at once, so no step runs twice.
    m_finished = true;
    m_guard.stop();
    while (m_next < m_steps.size())
        m_steps[m_next++]();
}

void ScriptPlayer::Queue()
{
    // Queueing each play after the step before it lets every event that step caused be delivered
    // first.
    QMetaObject::invokeMethod(&m_context, [this] { Play(); }, Qt::QueuedConnection);
}

void ScriptPlayer::Play()
{
    if (m_finished)
        return;
    if (m_next < m_steps.size()) {
        m_steps[m_next++]();
        Queue();
    } else {
        // Stop() in Finish cancels this timer when the loop ends in time.
        m_guard.start();
    }
}

void PressAndRun(QWidget& w, QPoint press, const std::vector<Step>& script)
{
    QPointer<QWidget> target(&w);
    // Through the QPointer the fallback does nothing once the widget is gone.
    ScriptPlayer player(script, [target] {
        if (target)
            QTest::mouseRelease(target, Qt::LeftButton, {}, QPoint(1, 1));
    });
    player.Start();
    QTest::mousePress(&w, Qt::LeftButton, {}, press);
    player.Finish();
}

void Drag(QWidget& w, QPoint from, QPoint to, bool cancel)
{
    // For a drag from (10, 10) to (30, 50), the pointer moves to (20, 30) and then to (30, 50).
    PressAndRun(w, from,
                {MoveTo(w, (from + to) / 2), MoveTo(w, to), cancel ? PressKey(w, Qt::Key_Escape) : ReleaseAt(w, to)});
}

Step MoveTo(QWidget& w, QPoint at)
{
    return [&w, at] { QTest::mouseMove(&w, at); };
}

Step ReleaseAt(QWidget& w, QPoint at)
{
    return [&w, at] { QTest::mouseRelease(&w, Qt::LeftButton, {}, at); };
}

Step PressKey(QWidget& w, Qt::Key key)
{
    return [&w, key] { QTest::keyClick(&w, key); };
}

} // namespace support
