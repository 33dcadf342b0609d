#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>

#include <QSize>

// The memory that decoded pictures may hold at once, shared by every thread
// that decodes (thumbnail loaders, the preview, frame lists, the conversion).
// A decode asks for its cost before it starts and waits while the others
// hold too much; requests are served in the order they came, so a large
// picture is not passed over for ever by small ones. A request larger than
// the whole budget runs when nothing else holds any, alone.
//
// Waiting ends, refused, when the waiting thread's ImageLibraryStop flag is
// raised (looked at every 50 ms). The user-interface thread never waits: its
// requests are granted at once and counted.
//
// Threads: any. A lease belongs to the thread that took it and is released
// there; while a thread holds one, its further requests are granted at once
// without counting (a conversion holds one lease over the whole file, and the
// reader it calls does not ask again).
class DecodeBudget
{
public:
    // What one request holds; releases it when it goes. Moveable.
    class Lease
    {
    public:
        Lease() = default;
        Lease(Lease&& other) noexcept;
        Lease& operator=(Lease&& other) noexcept;
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease();

        // False when the wait was stopped: the work must not start.
        explicit operator bool() const { return m_granted; }
        std::int64_t Bytes() const { return m_bytes; }

    private:
        friend class DecodeBudget;
        Lease(DecodeBudget* budget, std::int64_t bytes) : m_budget(budget), m_bytes(bytes), m_granted(true) {}
        void Release();

        DecodeBudget* m_budget = nullptr; // null for a nested or refused lease
        std::int64_t m_bytes = 0;
        bool m_granted = false;
    };

    explicit DecodeBudget(std::int64_t totalBytes);
    DecodeBudget(const DecodeBudget&) = delete;
    DecodeBudget& operator=(const DecodeBudget&) = delete;

    // The process's budget: half of the memory the machine has available
    // (MemAvailable) when first asked, 2 GiB when that cannot be read.
    // Leaves the other half to the program's own pictures, the screen
    // copies, Qt and the rest of the machine.
    static DecodeBudget& Process();
    // What the kernel can still give without swapping (MemAvailable); 0
    // when unknown. Any thread.
    static std::int64_t AvailableMemory();
    // Makes Process() return `budget` (null: the real one again). Tests only;
    // no decode may run while it changes.
    static void SetProcessBudgetForTesting(DecodeBudget* budget);

    // The library's memory for a decoded picture of `size`: 10 bytes a pixel
    // in this 16-bit build (8 for the pixels, 2 for the index channel).
    static std::int64_t PictureCost(const QSize& size);

    // Waits until `bytes` fit (see above). Granted at once when this thread
    // already holds a lease. Inside a NoWaitScope, the same as TryAcquire.
    Lease Acquire(std::int64_t bytes);
    // As Acquire without the wait: refused at once unless `bytes` fit now and
    // no earlier request is waiting, for work that has another place to go.
    Lease TryAcquire(std::int64_t bytes);

    // While alive, the Acquire calls of this thread (the readers' included)
    // never wait: each is a TryAcquire. Scopes nest.
    class NoWaitScope
    {
    public:
        NoWaitScope();
        ~NoWaitScope();
        NoWaitScope(const NoWaitScope&) = delete;
        NoWaitScope& operator=(const NoWaitScope&) = delete;
    };

    std::int64_t Total() const { return m_total; }
    std::int64_t HeldBytes() const;
    // Requests waiting now (for tests that wait on a state).
    int Waiting() const;

private:
    Lease Request(std::int64_t bytes, bool wait);
    void Release(std::int64_t bytes);

    const std::int64_t m_total;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::int64_t m_held = 0;
    std::uint64_t m_nextTicket = 0;
    std::set<std::uint64_t> m_waiting; // tickets in arrival order
};
