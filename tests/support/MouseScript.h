#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include <QObject>
#include <QPoint>
#include <QTimer>

class QWidget;

// Drags scripted event by event. A drag loop runs inside the press that
// starts it, so its steps are queued before the press: each step runs once
// everything the step before it caused has been delivered (it is a queued
// call made after that step), never on a clock. User-interface thread.
namespace support {

using Step = std::function<void()>;

// Plays steps in whatever event loop runs next. Steps still unplayed when
// Finish() is called (the loop has ended) run there and then, so a step meant
// to come after the end does arrive and can be seen to change nothing. When
// every step has run and the loop still goes on, `fallback` ends it after a
// long grace, so that a failing test fails instead of hanging.
class ScriptPlayer
{
public:
    ScriptPlayer(std::vector<Step> steps, Step fallback);
    void Start();
    void Finish();

private:
    void Queue();
    void Play();

    std::vector<Step> m_steps;
    std::size_t m_next = 0;
    bool m_finished = false;
    QObject m_context; // pending plays die with it
    QTimer m_guard;
};

// Presses the left button on `w` at `press` and plays `script` in the drag
// loop the press runs.
void PressAndRun(QWidget& w, QPoint press, const std::vector<Step>& script);

// A left drag from `from` to `to`: a move half-way, a move to `to`, then the
// release there (or Escape when `cancel`).
void Drag(QWidget& w, QPoint from, QPoint to, bool cancel = false);

Step MoveTo(QWidget& w, QPoint at);
Step ReleaseAt(QWidget& w, QPoint at);
Step PressKey(QWidget& w, Qt::Key key);

} // namespace support
