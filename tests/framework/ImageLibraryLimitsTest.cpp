/*
 * Checks the resource limits the test main gives the image library through Magick++, and the
 * SurfaceAllowed size check. It also checks the thread-count limit, which each thread holds for
 * itself, and a scope that restores it. Tests that change the limit do so on a std::thread of
 * their own. That way the calling thread's limit, which later tests read, is left as it was.
 */
#include "framework/ImageLibraryLimits.h"

#include <thread>

#include <sched.h>

#include <Magick++.h>

#include <gtest/gtest.h>

#include "framework/ImageLibraryThreadScope.h"

namespace {

TEST(ImageLibraryLimitsTest, TheTestMainAppliedTheLimits)
{
    using namespace MagickLib;
    // Each library resource limit must equal the matching ImageLibraryLimits constant.
    EXPECT_EQ(GetMagickResourceLimit(PixelsResource), ImageLibraryLimits::kMaxPixels);
    EXPECT_EQ(GetMagickResourceLimit(DiskResource), ImageLibraryLimits::kDiskBytes);
    EXPECT_EQ(GetMagickResourceLimit(MemoryResource), ImageLibraryLimits::kMemoryBytes);
    EXPECT_EQ(GetMagickResourceLimit(WidthResource), ImageLibraryLimits::kMaxSide);
}

TEST(ImageLibraryLimitsTest, ImageBeyondThePixelLimitIsRefusedAtOnce)
{
    // 20000 x 20000 would take 3 GB of pixel cache: refused before allocation.
    EXPECT_THROW(Magick::Image(Magick::Geometry(20000, 20000), Magick::Color("white")), Magick::Exception);
    // 4000 x 3000 is 12 megapixels, well inside every limit.
    Magick::Image ok(Magick::Geometry(4000, 3000), Magick::Color("white"));
    EXPECT_EQ(ok.columns(), 4000u);
}

TEST(ImageLibraryLimitsTest, SurfaceAllowedTable)
{
    struct Case
    {
        const char* name;
        std::int64_t width, height;
        bool allowed;
    };
    // The rows pin the bounds from both sides. 16384 x 16384 = 268435456 points is allowed but one
    // more row is not, and a side of 65535 passes but 65536 fails. Zero and negative sides are
    // refused, and INT64_MAX squared must be refused rather than wrap around.
    const Case cases[] = {
        {"photo", 4000, 3000, true},
        {"100 megapixels", 12000, 8400, true},
        {"largest square", 16384, 16384, true},
        {"one row over", 16384, 16385, false},
        {"long thin strip", 65535, 10, true},
        {"side over the limit", 65536, 1, false},
        {"zero width", 0, 10, false},
        {"negative height", 10, -1, false},
        {"stored 2^30 points", std::int64_t(1) << 30, std::int64_t(1) << 30, false},
        {"values whose product overflows", INT64_MAX, INT64_MAX, false},
    };
    for (const Case& c : cases) {
        // Names the failing row in the test output.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ImageLibraryLimits::SurfaceAllowed(c.width, c.height), c.allowed);
    }
}

} // namespace

// The limit belongs to the thread that sets it: a worker limited to one thread
// leaves the caller's figure alone, and a thread started later starts from the
// process default rather than from the last limit someone set.
TEST(ImageLibraryLimitsTest, LimitIsPerThread)
{
    const int before = ImageLibraryLimits::ThreadLimit();
    int inWorker = 0;
    // The worker's limit of 1 must not reach the calling thread.
    std::thread worker([&] {
        ImageLibraryLimits::SetThreadLimit(1);
        inWorker = ImageLibraryLimits::ThreadLimit();
    });
    worker.join();
    EXPECT_EQ(inWorker, 1);
    EXPECT_EQ(ImageLibraryLimits::ThreadLimit(), before);

    int inLater = 0;
    // A thread started after the worker must see the default, not the 1 the worker set.
    std::thread later([&] { inLater = ImageLibraryLimits::ThreadLimit(); });
    later.join();
    EXPECT_EQ(inLater, before);
}

TEST(ImageLibraryLimitsTest, LimitIsAtLeastOne)
{
    std::thread worker([] {
        // Zero and negative requests are raised to 1.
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

// The count follows the CPUs the process may use (taskset), not the machine's.
TEST(ImageLibraryLimitsTest, HardwareThreadsCountsTheAffinityMask)
{
    // sched_setaffinity with pid 0 changes only the calling thread, so pinning is kept to this
    // short-lived thread.
    std::thread pinned([] {
        cpu_set_t all;
        ASSERT_EQ(sched_getaffinity(0, sizeof(all), &all), 0);
        int first = 0;
        // Pins to the first CPU already allowed, so that setting the mask cannot fail.
        while (!CPU_ISSET(first, &all))
            ++first;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
        // One CPU in the mask gives a count of 1, whatever the machine has.
        EXPECT_EQ(ImageLibraryLimits::HardwareThreads(), 1);
    });
    pinned.join();
}

TEST(ImageLibraryLimitsTest, ScopeGivesThePreviousLimitBack)
{
    std::thread worker([] {
        ImageLibraryLimits::SetThreadLimit(3);
        {
            // The scope sets 1 and puts back the 3 when it ends.
            const ImageLibraryThreadScope scope(1);
            EXPECT_EQ(ImageLibraryLimits::ThreadLimit(), 1);
        }
        EXPECT_EQ(ImageLibraryLimits::ThreadLimit(), 3);
    });
    worker.join();
}
