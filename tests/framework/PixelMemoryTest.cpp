#include "framework/PixelMemory.h"

#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#include <QFile>

#include <gtest/gtest.h>

namespace {

// A photo's decoded size in this library (12 megapixels at 10 bytes).
constexpr size_t kBlockBytes = size_t(120) << 20;
constexpr long kBlockPages = long(kBlockBytes / 4096);

long ThreadMinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

long ResidentKb()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// On a thread of its own, as a conversion's file threads: one photo-sized
// block filled and freed, then the faults the next one takes to be filled.
long FaultsOfTheNextBlock()
{
    long faults = -1;
    std::thread worker([&] {
        for (int round = 0; round < 2; ++round) {
            const long before = ThreadMinorFaults();
            auto* block = static_cast<char*>(std::malloc(kBlockBytes));
            if (!block)
                return;
            std::memset(block, round + 1, kBlockBytes);
            // Read back, so that the compiler cannot drop the block.
            if (static_cast<volatile char*>(block)[kBlockBytes / 2] != round + 1)
                return;
            faults = ThreadMinorFaults() - before;
            std::free(block);
        }
    });
    worker.join();
    return faults;
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define DRAVIK_SANITIZER_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define DRAVIK_SANITIZER_ALLOCATOR 1
#endif
#ifdef DRAVIK_SANITIZER_ALLOCATOR
constexpr bool kOwnAllocator = true; // the sanitizer's allocator ignores the settings
#else
constexpr bool kOwnAllocator = false;
#endif

TEST(PixelMemoryTest, FreedPhotoMemoryIsReusedByTheNextFileAndReturnedOnRequest)
{
    if (kOwnAllocator)
        GTEST_SKIP() << "the sanitizer's allocator ignores the settings";
    // Each case in a fresh process: the settings are the process's, and
    // threads that ran before would hold arenas of their own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Without the setting every block is mapped afresh: the measure sees it.
    EXPECT_EXIT(std::exit(FaultsOfTheNextBlock() > kBlockPages / 2 ? 0 : 1), ::testing::ExitedWithCode(0),
                "");
    EXPECT_EXIT(
        {
            PixelMemory::KeepFreedMemory();
            if (FaultsOfTheNextBlock() > kBlockPages / 20)
                std::exit(1);
            // The freed block is still resident until it is given back.
            const long kept = ResidentKb();
            PixelMemory::ReturnFreedMemory();
            std::exit(kept - ResidentKb() > long(kBlockBytes / 1024) / 2 ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
