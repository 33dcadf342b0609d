/*
 * Tests PoolTask, which wraps a callable so a QThreadPool can run it. The task runs on a pool
 * thread. The pool deletes it, and the callable's captures with it, after it runs or when it is
 * cleared from the queue unrun.
 */
#include <atomic>
#include <future>
#include <memory>

#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include "framework/PoolTask.h"

TEST(PoolTaskTest, RunsOnAPoolThreadAndIsDeletedWithWhatItHolds)
{
    QThreadPool pool;
    auto held = std::make_shared<int>(7);
    std::weak_ptr<int> watch = held;
    std::atomic<QThread*> ranOn{nullptr};
    std::atomic<int> seen{0};
    // The lambda holds the only shared_ptr, so watch expires only once the task itself is deleted.
    pool.start(new PoolTask([held = std::move(held), &ranOn, &seen] {
        ranOn = QThread::currentThread();
        seen = *held;
    }));
    ASSERT_TRUE(pool.waitForDone(5000));
    EXPECT_EQ(seen, 7);
    EXPECT_NE(ranOn.load(), nullptr);
    EXPECT_NE(ranOn.load(), QThread::currentThread());
    EXPECT_TRUE(watch.expired()) << "the pool deletes the task, and its work with it";
}

TEST(PoolTaskTest, AClearedTaskIsDeletedUnrun)
{
    QThreadPool pool;
    // With one thread, the second task has to wait in the queue.
    pool.setMaxThreadCount(1);
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    std::promise<void> started;
    pool.start(new PoolTask([gate, &started] {
        started.set_value();
        gate.wait();
    }));
    // Waits until the first task is running, so that clear() cannot remove that task instead.
    started.get_future().wait();

    // The only thread is busy: the second task waits in the queue.
    auto held = std::make_shared<int>(1);
    std::weak_ptr<int> watch = held;
    std::atomic<bool> ran{false};
    pool.start(new PoolTask([held = std::move(held), &ran] { ran = true; }));
    pool.clear();
    EXPECT_TRUE(watch.expired()) << "clear() deletes the queued task at once";
    // Lets the first task finish so that waitForDone can return.
    release.set_value();
    ASSERT_TRUE(pool.waitForDone(5000));
    EXPECT_FALSE(ran);
}
