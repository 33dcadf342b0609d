#include "framework/ImageLibraryLimits.h"

#include <thread>

#include <gtest/gtest.h>

#include "framework/ImageLibraryThreadScope.h"

// The limit belongs to the thread that sets it: a worker limited to one thread
// leaves the caller's figure alone, and a thread started later starts from the
// process default rather than from the last limit someone set.
TEST(ImageLibraryLimitsTest, LimitIsPerThread)
{
    const int before = ImageLibraryLimits::ThreadLimit();
    int inWorker = 0;
    std::thread worker([&] {
        ImageLibraryLimits::SetThreadLimit(1);
        inWorker = ImageLibraryLimits::ThreadLimit();
    });
    worker.join();
    EXPECT_EQ(inWorker, 1);
    EXPECT_EQ(ImageLibraryLimits::ThreadLimit(), before);

    int inLater = 0;
    std::thread later([&] { inLater = ImageLibraryLimits::ThreadLimit(); });
    later.join();
    EXPECT_EQ(inLater, before);
}

TEST(ImageLibraryLimitsTest, LimitIsAtLeastOne)
{
    std::thread worker([] {
        for (int asked : {0, -3}) {
            ImageLibraryLimits::SetThreadLimit(asked);
            EXPECT_EQ(ImageLibraryLimits::ThreadLimit(), 1) << "asked " << asked;
        }
        ImageLibraryLimits::SetThreadLimit(3);
        EXPECT_EQ(ImageLibraryLimits::ThreadLimit(), 3);
    });
    worker.join();
    EXPECT_GE(ImageLibraryLimits::HardwareThreads(), 1);
}

TEST(ImageLibraryLimitsTest, ScopeGivesThePreviousLimitBack)
{
    std::thread worker([] {
        ImageLibraryLimits::SetThreadLimit(3);
        {
            const ImageLibraryThreadScope scope(1);
            EXPECT_EQ(ImageLibraryLimits::ThreadLimit(), 1);
        }
        EXPECT_EQ(ImageLibraryLimits::ThreadLimit(), 3);
    });
    worker.join();
}
