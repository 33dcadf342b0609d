#pragma once

#include <functional>

#include <QRunnable>

// A piece of work for a QThreadPool, like QRunnable::create. The pool hands a
// task to its thread, or deletes it unrun on clear(), under the pool's own
// lock; Qt is not built for ThreadSanitizer, so in that build the task
// declares the hand-over itself: what the starting thread wrote before start()
// is seen by the thread that runs or deletes the task. Elsewhere it costs
// nothing. The pool owns the task once started (auto-delete).
class PoolTask : public QRunnable
{
public:
    explicit PoolTask(std::function<void()> work);
    ~PoolTask() override;

    PoolTask(const PoolTask&) = delete;
    PoolTask& operator=(const PoolTask&) = delete;

    void run() override;

private:
    std::function<void()> m_work;
};
