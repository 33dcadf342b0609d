#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QString>

#include <gtest/gtest.h>

#include "framework/ImageLibraryStop.h"
#include "framework/NewestRequestWorker.h"
#include "support/ScopedHook.h"
#include "support/Wait.h"

namespace {

std::atomic<int> g_alive{0};

struct Answer
{
    explicit Answer(int v) : value(v) { ++g_alive; }
    ~Answer()
    {
        --g_alive;
        if (onFree)
            onFree();
    }
    int value;
    std::function<void()> onFree;
};

using Worker = NewestRequestWorker<Answer>;

// Waits for a worker's state without running the window's events, so that
// a result it queued is not delivered meanwhile.
template <typename Predicate> bool WaitWithoutEvents(Predicate done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(support::kWaitMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Holds the work of keys that start with "hold" until Release(); counts
// what the held work saw of its flags when it went on.
struct Holds
{
    std::mutex mutex;
    std::condition_variable changed;
    int held = 0;
    bool released = false;

    void Wait(const QString& key)
    {
        if (!key.startsWith("hold"))
            return;
        std::unique_lock<std::mutex> lock(mutex);
        ++held;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
    }
    int Held()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return held;
    }
    void Reset()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        held = 0;
        released = false;
    }
    void Release()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            released = true;
        }
        changed.notify_all();
    }
};

class NewestRequestWorkerTest : public ::testing::Test
{
protected:
    void SetUp() override { g_alive = 0; }
    void TearDown() override
    {
        holds.Release();
        EXPECT_EQ(g_alive.load(), 0);
    }

    // Work that answers `value`, noting the flags it saw after the hook.
    Worker::Work Answering(int value)
    {
        return [this, value](const Worker::Stops& stops) {
            const std::lock_guard<std::mutex> lock(seenMutex);
            sawStop.push_back(stops.stop.load() && ImageLibraryStop::Requested());
            sawKeyStop.push_back(stops.keyStop.load());
            ran.push_back(value);
            return std::make_unique<Answer>(value);
        };
    }
    std::vector<bool> SawStop()
    {
        const std::lock_guard<std::mutex> lock(seenMutex);
        return sawStop;
    }
    std::vector<bool> SawKeyStop()
    {
        const std::lock_guard<std::mutex> lock(seenMutex);
        return sawKeyStop;
    }

    Holds holds;
    support::ScopedHook<Worker::Hook, Worker::Hook> hook{&Worker::SetHookForTesting,
                                                         [this](const QString& key) { holds.Wait(key); }};
    std::mutex seenMutex;
    std::vector<bool> sawStop, sawKeyStop;
    std::vector<int> ran; // the values of the work that ran, in order
    std::vector<int> handed;
};

} // namespace

// Of requests made while one runs, only the newest is handed over; the
// running one is told to stop (in the image library too) and whatever it
// gives is dropped.
TEST_F(NewestRequestWorkerTest, OnlyTheNewestIsHandedOver)
{
    for (const int threads : {1, 2}) {
        SCOPED_TRACE(threads);
        holds.Reset();
        {
            Worker worker([&](std::unique_ptr<Answer> a) { handed.push_back(a->value); },
                          {.threads = threads});
            worker.Request("hold-a", Answering(1));
            ASSERT_TRUE(support::WaitFor([&] { return holds.Held() == 1; }));
            worker.Request("b", Answering(2));
            worker.Request("c", Answering(3));
            EXPECT_TRUE(worker.IsBusy());
            ASSERT_TRUE(support::WaitFor([&] { return !worker.IsBusy() || threads == 1; }));
            holds.Release();
            ASSERT_TRUE(support::WaitFor([&] { return !worker.IsBusy() && worker.Idle(); }));
            QCoreApplication::sendPostedEvents();
        }
        EXPECT_EQ(handed, std::vector<int>{3});
        // The held request went on told to stop, the newest was not; "b"
        // was dropped unrun (with two threads it may have started at once).
        const std::lock_guard<std::mutex> lock(seenMutex);
        for (std::size_t i = 0; i < ran.size(); ++i)
            if (ran[i] != 2)
                EXPECT_EQ(sawStop[i], ran[i] == 1) << ran[i];
        if (threads == 1)
            EXPECT_EQ(std::count(ran.begin(), ran.end(), 2), 0);
        EXPECT_EQ(std::count(ran.begin(), ran.end(), 1) + std::count(ran.begin(), ran.end(), 3), 2);
        handed.clear();
        sawStop.clear();
        sawKeyStop.clear();
        ran.clear();
    }
}

// A newer request for the same key stops the work but not the part that
// depends on the key alone; another key stops both.
TEST_F(NewestRequestWorkerTest, KeyStopRisesOnlyForAnotherKey)
{
    for (const bool sameKey : {true, false}) {
        SCOPED_TRACE(sameKey);
        holds.Reset();
        sawStop.clear();
        sawKeyStop.clear();
        Worker worker([&](std::unique_ptr<Answer>) {}, {.threads = 1});
        worker.Request("hold", Answering(1));
        ASSERT_TRUE(support::WaitFor([&] { return holds.Held() == 1; }));
        worker.Request(sameKey ? "hold" : "other", Answering(2));
        holds.Release();
        ASSERT_TRUE(support::WaitFor([&] { return !worker.IsBusy(); }));
        ASSERT_EQ(SawKeyStop().size(), 2u);
        EXPECT_EQ(SawKeyStop()[0], !sameKey);
        EXPECT_FALSE(SawKeyStop()[1]);
    }
}

// With two threads the newest does not wait for a superseded request that
// ignores its flag; with one it does, and the requests never overlap.
TEST_F(NewestRequestWorkerTest, ThreadsBoundWhatRunsAtOnce)
{
    for (const int threads : {1, 2}) {
        SCOPED_TRACE(threads);
        holds.Reset();
        handed.clear();
        Worker worker([&](std::unique_ptr<Answer> a) { handed.push_back(a->value); }, {.threads = threads});
        worker.Request("hold", [](const Worker::Stops&) { return std::make_unique<Answer>(1); });
        ASSERT_TRUE(support::WaitFor([&] { return holds.Held() == 1; }));
        worker.Request("next", Answering(2));
        const bool arrivedWhileHeld =
            support::WaitFor([&] { return !handed.empty(); }, threads == 1 ? 300 : 30000);
        EXPECT_EQ(arrivedWhileHeld, threads == 2);
        holds.Release();
        ASSERT_TRUE(support::WaitFor([&] { return !worker.IsBusy() && worker.Idle(); }));
        EXPECT_EQ(handed, std::vector<int>{2});
    }
}

// Cancel drops what is coming; Stop joins a running request and frees what
// is queued, with nothing handed over afterwards.
TEST_F(NewestRequestWorkerTest, CancelAndStopHandNothingOver)
{
    Worker worker([&](std::unique_ptr<Answer> a) { handed.push_back(a->value); }, {.threads = 2});
    worker.Request("hold", Answering(1));
    ASSERT_TRUE(support::WaitFor([&] { return holds.Held() == 1; }));
    worker.Cancel();
    EXPECT_FALSE(worker.IsBusy());
    EXPECT_FALSE(worker.Idle());
    holds.Release();
    ASSERT_TRUE(support::WaitFor([&] { return worker.Idle(); }));
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(handed.empty());

    // A result queued but not yet delivered when the worker stops.
    worker.Request("ready", Answering(2));
    ASSERT_TRUE(WaitWithoutEvents([&] { return SawStop().size() == 2u && worker.Idle(); }));
    worker.Stop();
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(handed.empty());
    EXPECT_EQ(g_alive.load(), 0);

    // Started again by the next request.
    worker.Request("again", Answering(3));
    ASSERT_TRUE(support::WaitFor([&] { return !worker.IsBusy(); }));
    EXPECT_EQ(handed, std::vector<int>{3});
}

// What is disposed of, and results dropped on the user-interface thread,
// are freed on a worker thread.
TEST_F(NewestRequestWorkerTest, DisposedValuesAreFreedOffTheCallingThread)
{
    const std::thread::id self = std::this_thread::get_id();
    std::mutex mutex;
    std::vector<std::thread::id> freedOn;
    auto noteFree = [&] {
        const std::lock_guard<std::mutex> lock(mutex);
        freedOn.push_back(std::this_thread::get_id());
    };
    auto freed = [&] {
        const std::lock_guard<std::mutex> lock(mutex);
        return freedOn.size();
    };
    Worker worker([&](std::unique_ptr<Answer> a) { handed.push_back(a->value); }, {.threads = 1});
    auto value = std::make_unique<Answer>(7);
    value->onFree = noteFree;
    worker.Dispose(std::move(value));
    ASSERT_TRUE(support::WaitFor([&] { return freed() == 1; }));

    // Finished and queued, then superseded before the window took it.
    worker.Request("first", [&](const Worker::Stops&) {
        auto a = std::make_unique<Answer>(1);
        a->onFree = noteFree;
        return a;
    });
    ASSERT_TRUE(WaitWithoutEvents([&] { return worker.Idle(); }));
    worker.Request("hold", Answering(2));
    holds.Release();
    ASSERT_TRUE(support::WaitFor([&] { return !worker.IsBusy() && freed() == 2; }));
    EXPECT_EQ(handed, std::vector<int>{2});
    const std::lock_guard<std::mutex> lock(mutex);
    for (const std::thread::id id : freedOn)
        EXPECT_NE(id, self);
}
