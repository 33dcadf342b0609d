#include <atomic>
#include <future>
#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <gtest/gtest.h>

#include "framework/WorkerQueue.h"

namespace {

const QEvent::Type kReady = QEvent::Type(QEvent::User + 101);

std::atomic<int> g_alive{0};

struct Record
{
    explicit Record(int n) : nItem(n) { ++g_alive; }
    ~Record() { --g_alive; }
    int nItem;
};

// A window that owns its worker queue and keeps a list in step with it.
class Window : public QObject
{
public:
    Window() : queue(this, kReady) {}
    ~Window() override { queue.Stop(); }

    bool event(QEvent* e) override
    {
        if (e->type() != kReady)
            return QObject::event(e);
        ++readyEvents;
        for (auto& r : queue.TakeAll())
            applied.push_back(r->nItem);
        return true;
    }

    WorkerQueue<Record> queue;
    std::vector<int> labels; // kept in step with the queue, under its lock
    int readyEvents = 0;
    std::vector<int> applied;
};

// Starts a worker that queues the given rows and waits until it has, without
// letting the window run.
void QueueAndWait(Window& w, std::vector<int> rows)
{
    std::promise<void> done;
    auto finished = done.get_future();
    w.queue.Start([&w, rows, &done] {
        for (int n : rows)
            w.queue.Push(std::make_unique<Record>(n), [&w, n] { w.labels.push_back(n); });
        done.set_value();
    });
    finished.wait();
}

} // namespace

TEST(WorkerQueueTest, ABurstIsOneEventAndArrivesInOrder)
{
    Window w;
    QueueAndWait(w, {0, 1, 2});
    QCoreApplication::sendPostedEvents(&w, kReady);
    EXPECT_EQ(w.readyEvents, 1);
    EXPECT_EQ(w.applied, (std::vector<int>{0, 1, 2}));
    {
        const std::lock_guard<std::mutex> lock(w.queue.Mutex());
        EXPECT_EQ(w.labels, (std::vector<int>{0, 1, 2}));
    }
    EXPECT_EQ(g_alive, 0) << "the handler frees what it applied";

    // The next record meets an empty queue again and posts again.
    QueueAndWait(w, {3});
    QCoreApplication::sendPostedEvents(&w, kReady);
    EXPECT_EQ(w.readyEvents, 2);
    EXPECT_EQ(w.applied.back(), 3);
}

TEST(WorkerQueueTest, StopFreesQueuedRecordsAndTheLateEventFindsNothing)
{
    Window w;
    QueueAndWait(w, {0, 1});
    EXPECT_EQ(g_alive, 2);
    w.queue.Stop();
    EXPECT_FALSE(w.queue.HasWorker());
    EXPECT_EQ(g_alive, 0);
    QCoreApplication::sendPostedEvents(&w, kReady);
    EXPECT_EQ(w.readyEvents, 1);
    EXPECT_TRUE(w.applied.empty());
}

TEST(WorkerQueueTest, TheWorkerSeesTheStopFlagBetweenItemsAndANewStartClearsIt)
{
    Window w;
    std::atomic<int> made{0};
    std::promise<void> started;
    auto running = started.get_future();
    w.queue.Start([&] {
        bool first = true;
        while (!w.queue.StopRequested()) {
            w.queue.Push(std::make_unique<Record>(made++));
            if (std::exchange(first, false))
                started.set_value();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    running.wait();
    w.queue.Stop(); // returns only because the worker read the flag
    EXPECT_GT(made, 0);
    EXPECT_EQ(g_alive, 0);

    std::atomic<bool> sawStop{true};
    std::promise<void> checked;
    auto done = checked.get_future();
    w.queue.Start([&] {
        sawStop = w.queue.StopRequested();
        checked.set_value();
    });
    done.wait();
    EXPECT_FALSE(sawStop);
    w.queue.Stop();
    QCoreApplication::removePostedEvents(&w);
}

TEST(WorkerQueueTest, AnEventForADestroyedWindowIsDropped)
{
    auto w = std::make_unique<Window>();
    QueueAndWait(*w, {7});
    w.reset(); // its destructor stops the worker; the ready event is still posted
    EXPECT_EQ(g_alive, 0);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}
