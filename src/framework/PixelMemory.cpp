#include "framework/PixelMemory.h"

#include <dlfcn.h>
#include <malloc.h>
#include <sys/mman.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>
#include <new>
#include <thread>
#include <utility>

#include "framework/ThreadPriority.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define DRAVIK_SANITIZER_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define DRAVIK_SANITIZER_ALLOCATOR 1
#endif

// The C library's own entry points, which the definitions at the end of this
// file pass everything else to.
extern "C" {
void* __libc_malloc(std::size_t size);
void __libc_free(void* block);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}

namespace {

constexpr std::uintptr_t kPage = 4096;
// Address space only: pages are the system's until touched. Far above the
// library's 4 GiB memory limit times the workers of a conversion.
[[maybe_unused]] constexpr std::size_t kRangeBytes = std::size_t(64) << 30;
// A give-back madvises this much at a time, so a scope that opens meanwhile
// stops it soon.
constexpr std::size_t kReturnStep = std::size_t(64) << 20;

// (Unused under a sanitizer, whose allocator serves every block.)
// Set once by ApplyProcessPolicy, before any thread; read without a lock by
// every free to tell the range's blocks from the C library's.
std::atomic<std::uintptr_t> g_base{0};
std::atomic<std::uintptr_t> g_end{0};
std::atomic<int> g_keepers{0};

struct Extent
{
    std::size_t size;
    bool resident; // freed while kept: its pages are still there
};

// The range's blocks, under `mutex`. Its maps' nodes are small and come from
// the C library, so nothing here re-enters the range.
struct BlockRange
{
    std::mutex mutex;
    std::map<std::uintptr_t, Extent> free; // by address; neighbours of one state merged
    std::map<std::uintptr_t, std::size_t> used;
    std::uintptr_t top = 0; // the first address never handed out
    std::int64_t keptBytes = 0;
    std::int64_t usedBytes = 0;
};
// Never destroyed: blocks are freed until the process's very end.
[[maybe_unused]] alignas(BlockRange) unsigned char g_rangeStorage[sizeof(BlockRange)];
BlockRange* g_range = nullptr;

[[maybe_unused]] bool InRange(const void* block)
{
    const auto address = reinterpret_cast<std::uintptr_t>(block);
    return address >= g_base.load(std::memory_order_relaxed) &&
           address < g_end.load(std::memory_order_relaxed);
}

// Under the lock.
void InsertFree(BlockRange& range, std::uintptr_t address, std::size_t size, bool resident)
{
    if (resident)
        range.keptBytes += std::int64_t(size);
    auto next = range.free.lower_bound(address);
    if (next != range.free.end() && next->first == address + size && next->second.resident == resident) {
        size += next->second.size;
        next = range.free.erase(next);
    }
    if (next != range.free.begin()) {
        const auto previous = std::prev(next);
        if (previous->first + previous->second.size == address && previous->second.resident == resident) {
            address = previous->first;
            size += previous->second.size;
            range.free.erase(previous);
        }
    }
    if (!resident && address + size == range.top) {
        range.top = address; // back to address space never touched
        return;
    }
    range.free.emplace_hint(next, address, Extent{size, resident});
}

// A block of at least `bytes` from the range, or null (the C library serves
// it then). `zeroed`: its pages are untouched since mapped or given back.
[[maybe_unused]] void* TakeLarge(std::size_t bytes, bool* zeroed)
{
    BlockRange* range = g_range;
    if (!range)
        return nullptr;
    const std::size_t need = (bytes + kPage - 1) & ~(kPage - 1);
    if (need < bytes)
        return nullptr;
    try {
        const std::lock_guard<std::mutex> lock(range->mutex);
        // Resident pages first (no faults), the closest fit, then the
        // closest untouched one, then new address space.
        auto warm = range->free.end();
        auto cold = range->free.end();
        for (auto it = range->free.begin(); it != range->free.end(); ++it) {
            if (it->second.size < need)
                continue;
            auto& best = it->second.resident ? warm : cold;
            if (best == range->free.end() || it->second.size < best->second.size)
                best = it;
        }
        const auto pick = warm != range->free.end() ? warm : cold;
        std::uintptr_t address = 0;
        bool resident = false;
        if (pick != range->free.end()) {
            address = pick->first;
            const Extent extent = pick->second;
            range->free.erase(pick);
            if (extent.resident)
                range->keptBytes -= std::int64_t(extent.size);
            if (extent.size > need)
                InsertFree(*range, address + need, extent.size - need, extent.resident);
            resident = extent.resident;
        } else {
            if (g_end.load(std::memory_order_relaxed) - range->top < need)
                return nullptr;
            address = range->top;
            range->top += need;
        }
        range->used.emplace(address, need);
        range->usedBytes += std::int64_t(need);
        *zeroed = !resident;
        return reinterpret_cast<void*>(address);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

[[maybe_unused]] std::size_t UsableSize(const void* block)
{
    const std::lock_guard<std::mutex> lock(g_range->mutex);
    const auto it = g_range->used.find(reinterpret_cast<std::uintptr_t>(block));
    if (it == g_range->used.end())
        std::abort(); // not a block of the range: a wild or repeated free
    return it->second;
}

void ReturnLoop();

// The give-back thread and its requests. Never destroyed (a give-back may
// be asked for while the process ends).
struct Returner
{
    std::mutex mutex;
    std::condition_variable changed;
    std::uint64_t asked = 0;
    std::uint64_t done = 0;
    bool trim = false; // the C library's free pages too, not only the range's
    bool started = false;
};

Returner& TheReturner()
{
    static Returner* returner = new Returner;
    return *returner;
}

// Set once the give-back thread runs: from then on a free outside every
// scope leaves its pages to that thread instead of returning them itself.
std::atomic<bool> g_returnerRunning{false};

void AskForReturn(bool trim)
{
    Returner& returner = TheReturner();
    const std::lock_guard<std::mutex> lock(returner.mutex);
    ++returner.asked;
    returner.trim = returner.trim || trim;
    if (!returner.started) {
        returner.started = true;
        std::thread(ReturnLoop).detach();
        g_returnerRunning.store(true);
    }
    returner.changed.notify_all();
}

[[maybe_unused]] void FreeLarge(void* block)
{
    BlockRange& range = *g_range;
    const auto address = reinterpret_cast<std::uintptr_t>(block);
    std::size_t size = 0;
    {
        const std::lock_guard<std::mutex> lock(range.mutex);
        const auto it = range.used.find(address);
        if (it == range.used.end())
            std::abort(); // not a block of the range: a wild or repeated free
        size = it->second;
        range.used.erase(it);
        range.usedBytes -= std::int64_t(size);
    }
    // Outside every scope the pages go back, on the give-back thread once it
    // runs (a free on the window thread must not wait for the kernel), here
    // before that. Still out of the free list, so nobody can take it while
    // its pages go.
    const bool keep = g_keepers.load() > 0;
    const bool handOver = !keep && g_returnerRunning.load();
    if (!keep && !handOver)
        madvise(block, size, MADV_DONTNEED);
    try {
        const std::lock_guard<std::mutex> lock(range.mutex);
        InsertFree(range, address, size, keep || handOver);
    } catch (const std::bad_alloc&) {
        // Without a node the block's address space is lost, nothing else.
    }
    if (handOver)
        AskForReturn(false);
}

// Gives the range's resident free blocks back a step at a time, without the
// lock while the kernel works, until none is left or a scope opens.
void ReturnRange()
{
    BlockRange* range = g_range;
    if (!range)
        return;
    while (g_keepers.load() == 0) {
        std::uintptr_t address = 0;
        std::size_t size = 0;
        {
            const std::lock_guard<std::mutex> lock(range->mutex);
            auto it = range->free.begin();
            while (it != range->free.end() && !it->second.resident)
                ++it;
            if (it == range->free.end())
                return;
            address = it->first;
            const std::size_t whole = it->second.size;
            size = std::min(whole, kReturnStep);
            range->free.erase(it);
            range->keptBytes -= std::int64_t(whole);
            try {
                if (whole > size)
                    InsertFree(*range, address + size, whole - size, true);
            } catch (const std::bad_alloc&) {
                size = whole;
            }
        }
        madvise(reinterpret_cast<void*>(address), size, MADV_DONTNEED);
        try {
            const std::lock_guard<std::mutex> lock(range->mutex);
            InsertFree(*range, address, size, false);
        } catch (const std::bad_alloc&) {
        }
    }
}

void ReturnLoop()
{
    LowerThreadPriority();
    Returner& returner = TheReturner();
    std::unique_lock<std::mutex> lock(returner.mutex);
    for (;;) {
        returner.changed.wait(lock, [&] { return returner.asked > returner.done; });
        const std::uint64_t target = returner.asked;
        const bool trim = std::exchange(returner.trim, false);
        lock.unlock();
        if (g_keepers.load() == 0) {
            ReturnRange();
#ifndef DRAVIK_SANITIZER_ALLOCATOR
            // What the C library keeps: small blocks' free pages, in every
            // arena. Each arena's lock is held only for its own pass.
            if (trim)
                malloc_trim(0);
#else
            static_cast<void>(trim);
#endif
        }
        lock.lock();
        returner.done = target;
        returner.changed.notify_all();
    }
}

} // namespace

namespace PixelMemory {

void ApplyProcessPolicy()
{
#ifndef DRAVIK_SANITIZER_ALLOCATOR
    if (g_range)
        return;
    void* base = mmap(nullptr, kRangeBytes, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (base == MAP_FAILED)
        return; // every block stays the C library's
    madvise(base, kRangeBytes, MADV_DONTDUMP);
    // Below the range's size the C library keeps blocks in its heaps: its
    // own threshold starts at 128 KiB and would rise only with frees of
    // blocks it mapped, which now are the range's; every mapping of a
    // mid-sized block waits for the threads faulting pictures in.
    mallopt(M_MMAP_THRESHOLD, int(PixelMemory::kLargeBlockBytes));
    // And it keeps up to this much free at the top of each heap (what the
    // dynamic setting reaches too): with 128 KiB every free of a few hundred
    // KiB shrank the heap and the next block grew it again, each time under
    // the process's address-space lock and with fresh faults. A give-back
    // trims it all.
    mallopt(M_TRIM_THRESHOLD, 32 << 20);
    g_range = new (g_rangeStorage) BlockRange;
    const auto address = reinterpret_cast<std::uintptr_t>(base);
    g_range->top = address;
    g_end.store(address + kRangeBytes);
    g_base.store(address);
#endif
}

bool OwnRangeActive()
{
    return g_range != nullptr;
}

KeepScope::KeepScope()
{
    g_keepers.fetch_add(1);
}

KeepScope::~KeepScope()
{
    if (g_keepers.fetch_sub(1) == 1)
        ReturnFreedMemory();
}

void ReturnFreedMemory()
{
    AskForReturn(true);
}

void WaitForReturnedMemory()
{
    Returner& returner = TheReturner();
    std::unique_lock<std::mutex> lock(returner.mutex);
    const std::uint64_t target = returner.asked;
    returner.changed.wait(lock, [&] { return returner.done >= target; });
}

RangeFigures Range()
{
    RangeFigures figures;
    if (BlockRange* range = g_range) {
        const std::lock_guard<std::mutex> lock(range->mutex);
        figures.keptBytes = range->keptBytes;
        figures.usedBytes = range->usedBytes;
    }
    return figures;
}

std::int64_t KeptBytes()
{
    std::int64_t kept = Range().keptBytes;
#ifndef DRAVIK_SANITIZER_ALLOCATOR
    kept += std::int64_t(mallinfo2().fordblks);
#endif
    return kept;
}

} // namespace PixelMemory

#ifndef DRAVIK_SANITIZER_ALLOCATOR
// The process's allocator entry points: large blocks from the range, all
// else (and everything before ApplyProcessPolicy) the C library's. Calls from
// the shared libraries (the image library's pictures, Qt's images) come here
// too, as the executable's definitions come first.
extern "C" {

void* malloc(std::size_t size) noexcept
{
    if (size >= PixelMemory::kLargeBlockBytes) {
        bool zeroed = false;
        if (void* block = TakeLarge(size, &zeroed))
            return block;
    }
    return __libc_malloc(size);
}

void free(void* block) noexcept
{
    if (InRange(block))
        FreeLarge(block);
    else
        __libc_free(block);
}

void* calloc(std::size_t count, std::size_t size) noexcept
{
    std::size_t bytes = 0;
    if (__builtin_mul_overflow(count, size, &bytes)) {
        errno = ENOMEM;
        return nullptr;
    }
    if (bytes >= PixelMemory::kLargeBlockBytes) {
        bool zeroed = false;
        if (void* block = TakeLarge(bytes, &zeroed)) {
            if (!zeroed)
                std::memset(block, 0, bytes);
            return block;
        }
    }
    return __libc_calloc(count, size);
}

void* realloc(void* block, std::size_t size) noexcept
{
    if (!InRange(block))
        return block ? __libc_realloc(block, size) : malloc(size);
    if (size == 0) {
        FreeLarge(block);
        return nullptr;
    }
    const std::size_t old = UsableSize(block);
    if (size <= old)
        return block;
    void* grown = malloc(size);
    if (!grown)
        return nullptr;
    std::memcpy(grown, block, old);
    FreeLarge(block);
    return grown;
}

void* reallocarray(void* block, std::size_t count, std::size_t size) noexcept
{
    std::size_t bytes = 0;
    if (__builtin_mul_overflow(count, size, &bytes)) {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc(block, bytes);
}

void* memalign(std::size_t alignment, std::size_t size) noexcept
{
    if (size >= PixelMemory::kLargeBlockBytes && alignment <= kPage) {
        bool zeroed = false;
        if (void* block = TakeLarge(size, &zeroed))
            return block;
    }
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept
{
    return memalign(alignment, size);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept
{
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void* block = memalign(alignment, size);
    if (!block)
        return ENOMEM;
    *out = block;
    return 0;
}

std::size_t malloc_usable_size(void* block) noexcept
{
    if (InRange(block))
        return UsableSize(block);
    using Usable = std::size_t (*)(void*);
    static const auto library = reinterpret_cast<Usable>(dlsym(RTLD_NEXT, "malloc_usable_size"));
    return library ? library(block) : 0;
}

} // extern "C"
#endif
