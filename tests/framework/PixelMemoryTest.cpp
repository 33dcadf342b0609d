#include "framework/PixelMemory.h"

#include <malloc.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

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

void Fill(void* block, size_t bytes, unsigned char value)
{
    std::memset(block, value, bytes);
}

// Through a volatile pointer: the compiler can drop neither the reads nor
// the fill before them.
bool AllAre(const void* block, size_t bytes, unsigned char value)
{
    const auto* bytesOf = static_cast<const volatile unsigned char*>(block);
    for (size_t i = 0; i < bytes; i += 4093) {
        if (bytesOf[i] != value)
            return false;
    }
    return bytesOf[bytes - 1] == value;
}

// On a thread of its own, as a conversion's file threads: one photo-sized
// block filled, then freed; returns the faults the fill took.
long FaultsOfABlock()
{
    long faults = -1;
    std::thread worker([&] {
        const long before = ThreadMinorFaults();
        void* block = std::malloc(kBlockBytes);
        if (!block)
            return;
        Fill(block, kBlockBytes, 7);
        // Read back, so that the compiler cannot drop the fill.
        if (AllAre(block, kBlockBytes, 7))
            faults = ThreadMinorFaults() - before;
        std::free(block);
    });
    worker.join();
    return faults;
}

class PixelMemoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!PixelMemory::OwnRangeActive())
            GTEST_SKIP() << "large blocks are the sanitizer's allocator's here";
    }
};

TEST_F(PixelMemoryTest, FreedPhotoMemoryIsKeptOnlyWhileAScopeIsOpen)
{
    // Outside a scope a freed photo goes back: the next one faults its pages
    // in again and nothing stays resident. (Before the give-back thread has
    // run once, by the freeing thread itself.)
    FaultsOfABlock();
    EXPECT_GT(FaultsOfABlock(), kBlockPages / 2);
    EXPECT_EQ(PixelMemory::Range().keptBytes, 0);
    {
        const PixelMemory::KeepScope keep;
        FaultsOfABlock();
        EXPECT_LT(FaultsOfABlock(), kBlockPages / 20) << "the kept block is reused";
        EXPECT_GE(PixelMemory::Range().keptBytes, std::int64_t(kBlockBytes));
        EXPECT_GE(PixelMemory::KeptBytes(), std::int64_t(kBlockBytes)) << "what the process may reuse";
        {
            // Nested and overlapping scopes keep it too.
            const PixelMemory::KeepScope inner;
        }
        PixelMemory::WaitForReturnedMemory();
        EXPECT_GE(PixelMemory::Range().keptBytes, std::int64_t(kBlockBytes));
    }
    const long kept = ResidentKb();
    PixelMemory::WaitForReturnedMemory();
    EXPECT_EQ(PixelMemory::Range().keptBytes, 0);
    EXPECT_GT(kept - ResidentKb(), long(kBlockBytes / 1024) / 2) << "the last scope's end gives it back";
    // With the give-back thread running, a free outside a scope leaves the
    // pages to it.
    EXPECT_GT(FaultsOfABlock(), kBlockPages / 2);
    PixelMemory::WaitForReturnedMemory();
    EXPECT_EQ(PixelMemory::Range().keptBytes, 0);
    EXPECT_GT(FaultsOfABlock(), kBlockPages / 2);
    EXPECT_EQ(PixelMemory::Range().usedBytes, 0);
}

TEST_F(PixelMemoryTest, LargeBlocksKeepTheAllocatorsContracts)
{
    const PixelMemory::KeepScope keep; // reused blocks hold the last owner's bytes
    constexpr size_t kMiB = size_t(1) << 20;
    const std::int64_t usedBefore = PixelMemory::Range().usedBytes;

    void* dirty = std::malloc(8 * kMiB);
    ASSERT_NE(dirty, nullptr);
    Fill(dirty, 8 * kMiB, 0xab);
    EXPECT_GE(malloc_usable_size(dirty), 8 * kMiB);
    EXPECT_EQ(PixelMemory::Range().usedBytes - usedBefore, std::int64_t(8 * kMiB)) << "from the range";
    std::free(dirty);
    auto* cleared = static_cast<unsigned char*>(std::calloc(4, 2 * kMiB));
    ASSERT_NE(cleared, nullptr);
    EXPECT_TRUE(AllAre(cleared, 8 * kMiB, 0)) << "calloc clears a reused block";
    std::free(cleared);

    // Growing moves the bytes along; shrinking keeps the block.
    auto* grown = static_cast<unsigned char*>(std::malloc(2 * kMiB));
    Fill(grown, 2 * kMiB, 0x5c);
    grown = static_cast<unsigned char*>(std::realloc(grown, 6 * kMiB));
    ASSERT_NE(grown, nullptr);
    EXPECT_TRUE(AllAre(grown, 2 * kMiB, 0x5c));
    EXPECT_EQ(std::realloc(grown, 3 * kMiB), grown);
    // A small block of the C library grown past the size, and back.
    auto* small = static_cast<unsigned char*>(std::malloc(100));
    Fill(small, 100, 0x21);
    small = static_cast<unsigned char*>(std::realloc(small, 3 * kMiB));
    ASSERT_NE(small, nullptr);
    EXPECT_TRUE(AllAre(small, 100, 0x21));
    std::free(small);
    std::free(std::realloc(grown, 0));

    // Alignments up to a page come from the range, larger ones from the C
    // library; both aligned, both freed by free.
    for (const size_t alignment : {size_t(64), size_t(4096), size_t(1) << 16}) {
        void* aligned = nullptr;
        ASSERT_EQ(posix_memalign(&aligned, alignment, 3 * kMiB), 0) << alignment;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(aligned) % alignment, 0u) << alignment;
        Fill(aligned, 3 * kMiB, 1);
        std::free(aligned);
        void* viaC11 = aligned_alloc(alignment, 3 * kMiB);
        ASSERT_NE(viaC11, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(viaC11) % alignment, 0u) << alignment;
        std::free(viaC11);
    }
    void* ignored = nullptr;
    EXPECT_EQ(posix_memalign(&ignored, 24, 3 * kMiB), EINVAL);
    EXPECT_EQ(std::calloc(SIZE_MAX / 2, 4), nullptr) << "an overflowing count";
    EXPECT_EQ(PixelMemory::Range().usedBytes, usedBefore);
}

// Threads that take, fill, check and free blocks of many sizes while scopes
// open and close and give-backs run: no block is handed out twice, none loses
// its bytes, and the range ends with nothing in use.
TEST_F(PixelMemoryTest, ThreadsShareTheRangeWithGiveBacksRunning)
{
    const std::int64_t usedBefore = PixelMemory::Range().usedBytes;
    std::atomic<int> damaged{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &damaged] {
            std::mt19937 random(unsigned(t) * 7919u + 1u);
            std::vector<std::pair<unsigned char*, size_t>> held;
            for (int round = 0; round < 300; ++round) {
                if (round % 50 == 0) {
                    const PixelMemory::KeepScope keep;
                    PixelMemory::ReturnFreedMemory();
                }
                const size_t bytes = (size_t(1) << 20) + random() % (size_t(24) << 20);
                auto* block = static_cast<unsigned char*>(random() % 4 == 0 ? std::calloc(1, bytes)
                                                                            : std::malloc(bytes));
                if (!block) {
                    ++damaged;
                    continue;
                }
                const auto mark = static_cast<unsigned char>(t * 50 + round % 50 + 1);
                block[0] = mark;
                block[bytes / 2] = mark;
                block[bytes - 1] = mark;
                held.emplace_back(block, bytes);
                if (held.size() > 3 || random() % 2 == 0) {
                    const size_t victim = random() % held.size();
                    auto [old, size] = held[victim];
                    const unsigned char expected = old[0];
                    if (old[size / 2] != expected || old[size - 1] != expected)
                        ++damaged;
                    std::free(old);
                    held.erase(held.begin() + long(victim));
                }
            }
            for (auto [block, size] : held) {
                if (block[size / 2] != block[0] || block[size - 1] != block[0])
                    ++damaged;
                std::free(block);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    PixelMemory::WaitForReturnedMemory();
    EXPECT_EQ(damaged.load(), 0);
    EXPECT_EQ(PixelMemory::Range().usedBytes, usedBefore);
    EXPECT_EQ(PixelMemory::Range().keptBytes, 0);
}

} // namespace
