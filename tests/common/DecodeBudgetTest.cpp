/*
 * Tests a byte budget that decoding threads take leases from. A request is granted while it fits
 * beside the bytes already held; otherwise it waits behind earlier requests in arrival order. A
 * request larger than the whole budget runs alone, and the user-interface thread is granted at
 * once. Requester runs each request on its own thread inside an ImageLibraryStop scope, so raising
 * its stop flag ends a wait with an empty lease. The fixture installs a 1000-byte process budget
 * to check that every image reader waits for room through it.
 */
#include "common/DecodeBudget.h"

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <Magick++.h>

#include <gtest/gtest.h>

#include "common/ImageHelpers.h"
#include "framework/ImageLibraryStop.h"
#include "support/Files.h"
#include "support/Pixels.h"
#include "support/Wait.h"

namespace {

// A request made on a thread of its own; `granted` turns true once it got
// its room, and the lease is held until `release` is raised.
class Requester
{
public:
    // The thread starts during construction; the atomic flags are declared before m_thread, so
    // they are built before the body can touch them.
    Requester(DecodeBudget& budget, std::int64_t bytes)
        : m_thread([this, &budget, bytes] {
              // Ties this thread's waits to `stop`: raising it ends a waiting Acquire with an
              // empty lease.
              const ImageLibraryStop::Scope scope(stop);
              DecodeBudget::Lease lease = budget.Acquire(bytes);
              // Both flags are set only after Acquire returns, so neither is true while the
              // request still waits.
              refused = !lease;
              granted = bool(lease);
              // Keeps the lease, and so its bytes counted, until `release` is raised; a refused
              // lease skips the loop.
              while (lease && !release)
                  std::this_thread::yield();
              finished = true;
          })
    {
    }
    ~Requester()
    {
        // Release and stop are both raised before join, so a holder drops its lease and a waiter
        // gives up, and the destructor does not hang in either case.
        release = true;
        stop = true;
        m_thread.join();
    }

    std::atomic<bool> stop{false};
    std::atomic<bool> release{false};
    std::atomic<bool> granted{false};
    std::atomic<bool> refused{false};
    std::atomic<bool> finished{false};

private:
    std::thread m_thread;
};

TEST(DecodeBudgetTest, RequestsThatDoNotFitTogetherRunOneAfterTheOther)
{
    DecodeBudget budget(100);
    Requester first(budget, 40);
    ASSERT_TRUE(support::WaitFor([&] { return bool(first.granted); }));
    Requester beside(budget, 60); // fits beside the first: no waiting
    ASSERT_TRUE(support::WaitFor([&] { return bool(beside.granted); }));
    // 40 + 60 fills the budget of 100 exactly.
    EXPECT_EQ(budget.HeldBytes(), 100);

    // 100 + 30 = 130 is over 100, so this request queues.
    Requester third(budget, 30);
    ASSERT_TRUE(support::WaitFor([&] { return budget.Waiting() == 1; }));
    EXPECT_FALSE(third.granted);
    // Returning the first 40 leaves 60 held; 60 + 30 = 90 fits, so the third is granted.
    first.release = true;
    ASSERT_TRUE(support::WaitFor([&] { return bool(third.granted); }));
    EXPECT_EQ(budget.HeldBytes(), 90);
}

TEST(DecodeBudgetTest, UserInterfaceThreadIsGrantedAtOnceAndCountedForTheWorkers)
{
    DecodeBudget budget(100);
    Requester worker(budget, 100);
    ASSERT_TRUE(support::WaitFor([&] { return bool(worker.granted); }));
    // Frees the room if the window's request is made to wait, so that a
    // faulty build fails here instead of hanging.
    std::atomic<bool> uiWaited{false};
    std::atomic<bool> asked{false};
    std::thread watch([&] {
        while (!asked) {
            if (budget.Waiting() > 0) {
                uiWaited = true;
                worker.release = true;
                return;
            }
            std::this_thread::yield();
        }
    });
    {
        // The test body runs on the application's thread.
        const DecodeBudget::Lease lease = budget.Acquire(50);
        // Raised only once Acquire has returned, which ends the watcher's loop.
        asked = true;
        watch.join();
        EXPECT_FALSE(uiWaited) << "the user-interface thread waited for the budget";
        ASSERT_TRUE(lease);
        ASSERT_FALSE(uiWaited);
        // The window's 50 is counted on top of the worker's 100, even though 150 is over the
        // budget.
        EXPECT_EQ(budget.HeldBytes(), 150);
        worker.release = true;
        ASSERT_TRUE(support::WaitFor([&] { return bool(worker.finished); }));
        Requester next(budget, 60); // 50 + 60 > 100: waits for the window's lease
        ASSERT_TRUE(support::WaitFor([&] { return budget.Waiting() == 1; }));
        EXPECT_FALSE(next.granted);
        // The window's lease is still alive, so only the stop flag can end this wait, and a
        // refused lease shows that it did.
        next.stop = true;
        ASSERT_TRUE(support::WaitFor([&] { return bool(next.refused); }));
    }
    // Leaving the scope returns the window's 50 and ends `next`, so nothing is held.
    EXPECT_EQ(budget.HeldBytes(), 0);
}

TEST(DecodeBudgetTest, WaitingRequestEndsWhenItsStopFlagIsRaised)
{
    DecodeBudget budget(100);
    Requester holder(budget, 70);
    ASSERT_TRUE(support::WaitFor([&] { return bool(holder.granted); }));
    // 70 + 50 = 120 is over 100, so this request queues.
    Requester waiter(budget, 50);
    ASSERT_TRUE(support::WaitFor([&] { return budget.Waiting() == 1; }));
    waiter.stop = true;
    ASSERT_TRUE(support::WaitFor([&] { return bool(waiter.finished); }));
    // A wait ended by stop gives an empty lease, leaves the queue, and adds nothing to the 70
    // held.
    EXPECT_TRUE(waiter.refused);
    EXPECT_EQ(budget.Waiting(), 0);
    EXPECT_EQ(budget.HeldBytes(), 70);
}

TEST(DecodeBudgetTest, RequestLargerThanTheBudgetRunsAloneAndKeepsItsTurn)
{
    DecodeBudget budget(100);
    Requester small(budget, 10);
    ASSERT_TRUE(support::WaitFor([&] { return bool(small.granted); }));
    // 500 is more than the whole budget of 100, yet it is queued rather than refused.
    Requester huge(budget, 500);
    ASSERT_TRUE(support::WaitFor([&] { return budget.Waiting() == 1; }));
    // Arrived later and would fit, yet waits its turn behind the large one.
    Requester later(budget, 10);
    ASSERT_TRUE(support::WaitFor([&] { return budget.Waiting() == 2; }));
    EXPECT_FALSE(huge.granted);
    EXPECT_FALSE(later.granted);

    small.release = true;
    // With the small 10 returned nothing is held, so the 500 is granted alone and counted in full.
    ASSERT_TRUE(support::WaitFor([&] { return bool(huge.granted); }));
    EXPECT_EQ(budget.HeldBytes(), 500);
    EXPECT_FALSE(later.granted);
    huge.release = true;
    ASSERT_TRUE(support::WaitFor([&] { return bool(later.granted); }));
    EXPECT_EQ(budget.HeldBytes(), 10);
}

TEST(DecodeBudgetTest, NestedRequestOnTheSameThreadIsNotCountedAgain)
{
    DecodeBudget budget(100);
    {
        DecodeBudget::Lease outer = budget.Acquire(100);
        ASSERT_TRUE(outer);
        DecodeBudget::Lease inner = budget.Acquire(80); // would wait for ever if it asked
        EXPECT_TRUE(inner);
        // The inner lease is not added: 100 is held, not 180.
        EXPECT_EQ(budget.HeldBytes(), 100);
    }
    EXPECT_EQ(budget.HeldBytes(), 0);
    DecodeBudget::Lease again = budget.Acquire(100);
    EXPECT_TRUE(again);
}

// Runs `work` on a thread of its own whose stop flag is raised if it ever
// waits in the budget, so that a faulty try fails instead of hanging; true
// when it never waited.
bool RunWithoutWaiting(DecodeBudget& budget, const std::function<void()>& work)
{
    // Waiters queued before the call are left out of the count, so only a wait by `work` itself
    // raises it.
    const int waitingBefore = budget.Waiting();
    std::atomic<bool> stop{false};
    std::atomic<bool> done{false};
    bool waited = false;
    std::thread worker([&] {
        const ImageLibraryStop::Scope scope(stop);
        work();
        done = true;
    });
    while (!done) {
        // Raising stop ends that wait, so `work` returns and the thread can be joined.
        if (budget.Waiting() > waitingBefore) {
            waited = true;
            stop = true;
        }
        std::this_thread::yield();
    }
    worker.join();
    return !waited;
}

TEST(DecodeBudgetTest, TryIsRefusedAtOnceWhenTheRoomIsHeldOrOthersWaitFirst)
{
    DecodeBudget budget(100);
    Requester holder(budget, 70);
    ASSERT_TRUE(support::WaitFor([&] { return bool(holder.granted); }));
    bool fits = false, tooLarge = true, behindWaiter = true;
    std::int64_t heldWithTry = 0;
    EXPECT_TRUE(RunWithoutWaiting(budget, [&] {
        // 70 held + 30 = 100 fits exactly, and the try's bytes are counted while its lease lives.
        const DecodeBudget::Lease lease = budget.TryAcquire(30);
        fits = bool(lease);
        heldWithTry = budget.HeldBytes();
    }));
    EXPECT_TRUE(fits);
    EXPECT_EQ(heldWithTry, 100);
    // 31 would make 101: refused at once, and only the holder's 70 stays held.
    EXPECT_TRUE(RunWithoutWaiting(budget, [&] { tooLarge = bool(budget.TryAcquire(31)); }));
    EXPECT_FALSE(tooLarge);
    EXPECT_EQ(budget.HeldBytes(), 70);

    Requester waiter(budget, 50);
    ASSERT_TRUE(support::WaitFor([&] { return budget.Waiting() == 1; }));
    // 10 would fit, but the waiting request came first.
    EXPECT_TRUE(RunWithoutWaiting(budget, [&] { behindWaiter = bool(budget.TryAcquire(10)); }));
    EXPECT_FALSE(behindWaiter);
    // The refused try was not queued; only the 50 still waits.
    EXPECT_EQ(budget.Waiting(), 1);
    holder.release = true;
    ASSERT_TRUE(support::WaitFor([&] { return bool(waiter.granted); }));
}

// The readers wait for room like any other request: with the whole budget
// held elsewhere, each one waits until its stop flag ends it, and reads once
// the room is given back.
class ReadersUnderBudgetTest : public ::testing::Test
{
protected:
    // Makes the process-wide budget that the readers use this 1000-byte one; TearDown clears it
    // again.
    void SetUp() override { DecodeBudget::SetProcessBudgetForTesting(&m_budget); }
    void TearDown() override { DecodeBudget::SetProcessBudgetForTesting(nullptr); }

    DecodeBudget m_budget{1000};
    QTemporaryDir m_dir;
};

TEST_F(ReadersUnderBudgetTest, EveryReaderWaitsForRoomAndEndsOnStop)
{
    Magick::Image picture = support::SolidPicture(300, 200, "blue");
    const QByteArray png = support::Encode(picture, "PNG");
    const QString pngPath = support::WriteIn(m_dir, "a.png", png);
    const QString bifPath = support::WriteIn(m_dir, "a.bif", QByteArray("BIF1") + png);
    const QString jpgPath = support::WriteIn(m_dir, "a.jpg", support::Encode(picture, "JPEG"));
    const QString tifPath = support::WriteIn(m_dir, "a.tif", support::Encode(picture, "TIFF"));
    struct Case
    {
        const char* name;
        std::function<bool(Magick::Image&)> read;
    };
    // Builds a reduced read of a path; prefix is 4 for the bif, whose PNG follows four leading
    // bytes, and 0 otherwise.
    const auto reduced = [](const QString& path, int prefix) {
        return [path, prefix](Magick::Image& image) {
            return LoadImageReduced(image, path, prefix, QSize(40, 40), nullptr);
        };
    };
    const std::vector<Case> cases = {
        {"file", [&](Magick::Image& image) { return LoadImageFile(image, pngPath); }},
        {"bif", [&](Magick::Image& image) { return LoadBifImage(image, bifPath); }},
        {"reduced png, streamed", reduced(pngPath, 0)},
        {"reduced bif png, streamed", reduced(bifPath, 4)},
        {"reduced tiff", reduced(tifPath, 0)},
        {"reduced jpeg", reduced(jpgPath, 0)},
        {"for a target",
         [&](Magick::Image& image) {
             return LoadImageForTarget(
                 image, jpgPath, [](const QSize&) { return QSize(50, 50); }, nullptr);
         }},
    };
    // Each reader is tried twice: first with the whole 1000 held elsewhere, when it must queue and
    // then fail on stop, then with the room given back, when it must read and leave nothing held.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Requester holder(m_budget, 1000);
        ASSERT_TRUE(support::WaitFor([&] { return bool(holder.granted); }));
        std::atomic<bool> stop{false};
        // Starts true, so the check after the join passes only if the reader itself reports
        // failure.
        std::atomic<bool> read{true};
        std::thread reader([&] {
            const ImageLibraryStop::Scope scope(stop);
            Magick::Image image;
            read = c.read(image);
        });
        EXPECT_TRUE(support::WaitFor([&] { return m_budget.Waiting() == 1; })) << "the reader did not wait";
        stop = true;
        reader.join();
        EXPECT_FALSE(read);

        holder.release = true;
        ASSERT_TRUE(support::WaitFor([&] { return bool(holder.finished); }));
        Magick::Image image;
        EXPECT_TRUE(c.read(image));
        EXPECT_EQ(m_budget.HeldBytes(), 0);
    }
}

TEST_F(ReadersUnderBudgetTest, PictureLeaseCoversTheReadsOfItsThread)
{
    const QString path =
        support::WriteIn(m_dir, "b.png", support::Encode(support::SolidPicture(200, 10, "red"), "PNG"));
    // The lease alone is more than the whole budget; a read on its thread
    // that asked again would wait until the stop below ends it.
    std::atomic<bool> stop{false};
    std::atomic<bool> done{false};
    std::atomic<bool> read{false};
    std::int64_t leased = 0;
    Magick::Image image;
    std::thread worker([&] {
        const ImageLibraryStop::Scope scope(stop);
        const DecodeBudget::Lease lease = LeasePictureMemory(path);
        leased = lease.Bytes();
        read = LoadImageFile(image, path);
        done = true;
    });
    // Waits for the read to finish, or for it to queue if it asked again; stop then ends any such
    // wait.
    EXPECT_TRUE(support::WaitFor([&] { return done || m_budget.Waiting() == 1; }));
    stop = true;
    worker.join();
    // The cost of a 200 x 10 picture plus the file's byte count.
    EXPECT_EQ(leased, DecodeBudget::PictureCost(QSize(200, 10)) + QFileInfo(path).size());
    EXPECT_TRUE(read);
    EXPECT_EQ(image.columns(), 200u);
    EXPECT_EQ(m_budget.HeldBytes(), 0);
}

TEST_F(ReadersUnderBudgetTest, ReaderInsideNoWaitScopeIsRefusedAtOnceAndReadsWhenThereIsRoom)
{
    const QString path =
        support::WriteIn(m_dir, "c.jpg", support::Encode(support::SolidPicture(300, 200, "green"), "JPEG"));
    const auto read = [&] {
        bool ok = false;
        const bool neverWaited = RunWithoutWaiting(m_budget, [&] {
            // Inside this scope a read that finds no room is refused rather than queued.
            const DecodeBudget::NoWaitScope noWait;
            Magick::Image image;
            ok = LoadImageReduced(image, path, 0, QSize(40, 40), nullptr);
        });
        EXPECT_TRUE(neverWaited) << "the reader waited for room";
        return ok;
    };
    {
        Requester holder(m_budget, 1000);
        ASSERT_TRUE(support::WaitFor([&] { return bool(holder.granted); }));
        // With all 1000 held, the reduced read fails without waiting.
        EXPECT_FALSE(read());
    }
    // With the holder gone, the same read succeeds and returns its room.
    EXPECT_TRUE(read());
    EXPECT_EQ(m_budget.HeldBytes(), 0);
}

} // namespace
