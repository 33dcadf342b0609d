/*
 * Tests for DecodeBatch, which runs each started piece of work on worker threads and later runs
 * the step the piece returns. The shared Latch holds pieces mid-run so a test can see them as
 * pending, running or cancelled before releasing them. The tests check that Start does not block,
 * that pending counts drop, that cancelled pieces never reach their steps, that a throwing piece
 * runs only its own failure step, and that destroying the batch stops and joins pieces that are
 * still running.
 */
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include <sys/resource.h>

#include <gtest/gtest.h>

#include "framework/DecodeBatch.h"
#include "framework/ImageLibraryLimits.h"
#include "framework/ImageLibraryStop.h"
#include "support/ScopedHook.h"
#include "support/Wait.h"

namespace {

// A piece that runs until released or stopped, bounded so that a faulty build fails.
struct Latch
{
    // Counts each entry and notifies, so tests can wait for Entered() to pass zero.
    void Wait()
    {
        std::unique_lock<std::mutex> lock(mutex);
        ++entered;
        changed.notify_all();
        // The 10-second bound makes a build that never stops a piece fail instead of hanging.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The loop polls every 5 ms because the stop flag is checked here, not signalled on this
        // condition variable.
        while (!released && !ImageLibraryStop::Requested() && std::chrono::steady_clock::now() < until)
            changed.wait_for(lock, std::chrono::milliseconds(5));
        // The value only ever goes from false to true, so one piece that saw the stop keeps it
        // reported even if later pieces did not.
        sawStop = sawStop || ImageLibraryStop::Requested();
    }
    void Release()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            released = true;
        }
        changed.notify_all();
    }
    int Entered()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return entered;
    }
    // Pieces still running write it under the lock.
    bool SawStop()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return sawStop;
    }

    std::mutex mutex;
    std::condition_variable changed;
    int entered = 0;
    bool released = false;
    bool sawStop = false;
};

// Captures the limit on construction so a test that changes it puts it back on exit, even after a
// failed ASSERT.
struct RestoreLimit
{
    int previous = ImageLibraryLimits::ThreadLimit();
    ~RestoreLimit() { ImageLibraryLimits::SetThreadLimit(previous); }
};

TEST(DecodeBatchTest, PiecesRunOnWorkersUnderTheWindowsLimitAndTheirStepsRunOnTheWindowThread)
{
    const RestoreLimit restore;
    ImageLibraryLimits::SetThreadLimit(2);
    // Clearing errno lets a caller tell a failed getpriority from a real nice value of -1.
    errno = 0;
    const int ownNice = getpriority(PRIO_PROCESS, 0);
    Latch latch;
    std::atomic<int> hooked{0};
    const support::ScopedHook guard(&DecodeBatch::SetWorkerHookForTesting, [&hooked] { ++hooked; });
    DecodeBatch batch;
    std::vector<int> finished;
    std::thread::id worker;
    int limit = 0, nice = 0;
    // This piece blocks on the latch, so the checks below show that Start returned while it was
    // still running.
    const DecodeBatch::Ticket first = batch.Start([&]() -> DecodeBatch::Finish {
        latch.Wait();
        worker = std::this_thread::get_id();
        limit = ImageLibraryLimits::ThreadLimit();
        nice = getpriority(PRIO_PROCESS, 0);
        return [&finished] { finished.push_back(1); };
    });
    // Even a piece that returns an empty step counts as pending until it is handled.
    const DecodeBatch::Ticket second = batch.Start([]() -> DecodeBatch::Finish { return {}; });
    // Start returned while the piece still runs.
    EXPECT_TRUE(batch.Pending(first));
    EXPECT_EQ(batch.PendingCount(), 2);
    latch.Release();
    ASSERT_TRUE(support::WaitFor([&] { return batch.PendingCount() == 0; }));

    EXPECT_EQ(finished, std::vector<int>{1});
    EXPECT_FALSE(batch.Pending(second));
    EXPECT_NE(worker, std::this_thread::get_id());
    EXPECT_EQ(limit, 2);
    // A higher nice value means the workers ran at a lower priority than the test thread.
    EXPECT_GT(nice, ownNice);
    EXPECT_EQ(hooked, 2);
}

// A cancelled piece's step never runs, whether it was running, waiting for a worker or
// already handed over; a running one sees its stop flag.
TEST(DecodeBatchTest, CancelledPiecesNeverReachTheirSteps)
{
    Latch latch;
    DecodeBatch batch;
    int steps = 0;
    std::vector<DecodeBatch::Ticket> tickets;
    // Three times the hardware threads leaves some pieces running and others waiting for a worker
    // when the cancel comes.
    for (int i = 0; i < 3 * ImageLibraryLimits::HardwareThreads(); ++i) {
        tickets.push_back(batch.Start([&]() -> DecodeBatch::Finish {
            latch.Wait();
            return [&steps] { ++steps; };
        }));
    }
    // Waiting for one entry makes sure the cancel hits at least one piece that is already running.
    ASSERT_TRUE(support::WaitFor([&] { return latch.Entered() > 0; }));
    batch.Cancel(tickets[0]);
    batch.CancelAll();
    // The count is zero at once, even though running pieces have not returned yet.
    EXPECT_EQ(batch.PendingCount(), 0);

    // Another piece after the cancel runs as usual, and once it is in, nothing earlier is.
    bool after = false;
    latch.Release();
    batch.Start([&after]() -> DecodeBatch::Finish { return [&after] { after = true; }; });
    // Once this later step has run, any step of an earlier piece would have run too, so zero steps
    // shows they were all dropped.
    ASSERT_TRUE(support::WaitFor([&] { return after; }));
    EXPECT_EQ(steps, 0);
    EXPECT_TRUE(latch.SawStop());
    batch.Cancel(tickets[1]); // long gone: nothing
}

TEST(DecodeBatchTest, WorkThatThrowsRunsItsFailureStep)
{
    DecodeBatch batch;
    int failed = 0, done = 0;
    // Only the first piece throws and has a failure step: the second throws without one, and the
    // third succeeds, so failed ends at 1.
    batch.Start([]() -> DecodeBatch::Finish { throw std::runtime_error("no memory"); },
                [&failed] { ++failed; });
    batch.Start([]() -> DecodeBatch::Finish { throw std::runtime_error("no memory"); });
    batch.Start([&done]() -> DecodeBatch::Finish { return [&done] { ++done; }; }, [&failed] { ++failed; });
    ASSERT_TRUE(support::WaitFor([&] { return batch.PendingCount() == 0; }));
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(done, 1);
}

TEST(DecodeBatchTest, DestructionStopsAndJoinsTheRunningPieces)
{
    Latch latch;
    std::atomic<bool> returned{false};
    auto batch = std::make_unique<DecodeBatch>();
    batch->Start([&]() -> DecodeBatch::Finish {
        latch.Wait();
        returned = true;
        return {};
    });
    ASSERT_TRUE(support::WaitFor([&] { return latch.Entered() > 0; }));
    // reset waits for the running piece, so returned is already true on the next line.
    batch.reset();
    EXPECT_TRUE(returned);
    EXPECT_TRUE(latch.SawStop());
}

} // namespace
