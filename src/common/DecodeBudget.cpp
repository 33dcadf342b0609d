/*
 * Keeps the shared decode memory budget. Request grants a Lease at once in three cases: on the
 * user-interface thread, for a nested request on a thread that already holds a lease, and for a
 * try that fits. Any other request takes a ticket and waits in arrival order until its bytes fit.
 * A Lease gives its bytes back when it is destroyed or overwritten, and the condition variable
 * wakes the waiters. Thread-local counters track each thread's leases and no-wait scopes.
 */
#include "common/DecodeBudget.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <utility>

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include "framework/ImageLibraryStop.h"

namespace {

// Leases alive on this thread (nested requests do not count again).
thread_local int t_leases = 0;
// Open NoWaitScopes on this thread.
thread_local int t_noWait = 0;

std::atomic<DecodeBudget*> g_testBudget{nullptr};

constexpr std::int64_t kFallbackBytes = std::int64_t(4) << 30;

} // namespace

std::int64_t DecodeBudget::AvailableMemory()
{
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : meminfo.readAll().split('\n')) {
        if (line.startsWith("MemAvailable:"))
            return line.mid(13).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return 0;
}

DecodeBudget::Lease::Lease(Lease&& other) noexcept
    : m_budget(std::exchange(other.m_budget, nullptr)), m_bytes(std::exchange(other.m_bytes, 0)),
      m_granted(std::exchange(other.m_granted, false))
{
}

DecodeBudget::Lease& DecodeBudget::Lease::operator=(Lease&& other) noexcept
{
    if (this != &other) {
        Release();
        m_budget = std::exchange(other.m_budget, nullptr);
        m_bytes = std::exchange(other.m_bytes, 0);
        m_granted = std::exchange(other.m_granted, false);
    }
    return *this;
}

DecodeBudget::Lease::~Lease()
{
    Release();
}

// Only a granted lease lowers t_leases. A nested lease has a null m_budget, so it returns no
// bytes.
void DecodeBudget::Lease::Release()
{
    if (!m_granted)
        return;
    m_granted = false;
    --t_leases;
    if (m_budget)
        m_budget->Release(m_bytes);
    m_budget = nullptr;
    m_bytes = 0;
}

// The total is at least 1, so the fit test always compares against a positive amount.
DecodeBudget::DecodeBudget(std::int64_t totalBytes) : m_total(std::max<std::int64_t>(1, totalBytes)) {}

DecodeBudget& DecodeBudget::Process()
{
    if (DecodeBudget* test = g_testBudget.load())
        return *test;
    // Built once, on the first call. When MemAvailable reads 0, the budget falls back to half of 4
    // GiB.
    static DecodeBudget budget([] {
        const std::int64_t available = AvailableMemory();
        return available > 0 ? available / 2 : kFallbackBytes / 2;
    }());
    return budget;
}

void DecodeBudget::SetProcessBudgetForTesting(DecodeBudget* budget)
{
    g_testBudget = budget;
}

std::int64_t DecodeBudget::PictureCost(const QSize& size)
{
    if (size.isEmpty())
        return 0;
    // For example, a 4000 x 3000 picture costs 120,000,000 bytes.
    return std::int64_t(size.width()) * size.height() * 10;
}

DecodeBudget::NoWaitScope::NoWaitScope()
{
    ++t_noWait;
}

DecodeBudget::NoWaitScope::~NoWaitScope()
{
    --t_noWait;
}

DecodeBudget::Lease DecodeBudget::Acquire(std::int64_t bytes)
{
    return Request(bytes, t_noWait == 0);
}

DecodeBudget::Lease DecodeBudget::TryAcquire(std::int64_t bytes)
{
    return Request(bytes, false);
}

DecodeBudget::Lease DecodeBudget::Request(std::int64_t bytes, bool wait)
{
    // A nested request holds no bytes, so a reader running inside its caller's lease never waits
    // for room that the caller's lease itself takes.
    if (t_leases > 0) {
        ++t_leases;
        return Lease(nullptr, 0);
    }
    // A zero-cost request still counts 1 byte, so it shows in m_held until it is released.
    bytes = std::max<std::int64_t>(1, bytes);
    std::unique_lock<std::mutex> lock(m_mutex);
    // The window's own decodes are one picture at a time; waiting there for
    // a conversion's file would freeze the window for seconds. Counted, so
    // the workers make room for it.
    const QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread()) {
        m_held += bytes;
        ++t_leases;
        return Lease(this, bytes);
    }
    if (!wait) {
        // Not before those already waiting, or a stream of tries would pass
        // over them for ever.
        if (!m_waiting.empty() || (m_held != 0 && m_held + bytes > m_total))
            return Lease();
        m_held += bytes;
        ++t_leases;
        return Lease(this, bytes);
    }
    // Tickets rise, so the set's first element is the oldest waiter, and only that waiter may take
    // bytes. An empty budget admits it even when the bytes exceed m_total: a 3 GiB picture under a
    // 2 GiB total runs alone.
    const std::uint64_t ticket = m_nextTicket++;
    m_waiting.insert(ticket);
    for (;;) {
        const bool first = *m_waiting.begin() == ticket;
        if (first && (m_held == 0 || m_held + bytes <= m_total))
            break;
        if (ImageLibraryStop::Requested()) {
            m_waiting.erase(ticket);
            lock.unlock();
            m_changed.notify_all(); // the next in line may fit now
            return Lease();
        }
        // The wait is timed, so the stop flag is checked every 50 ms even when no release wakes
        // this thread.
        m_changed.wait_for(lock, std::chrono::milliseconds(50));
    }
    m_waiting.erase(ticket);
    m_held += bytes;
    lock.unlock();
    m_changed.notify_all(); // the next in line may fit beside this one
    ++t_leases;
    return Lease(this, bytes);
}

std::int64_t DecodeBudget::HeldBytes() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_held;
}

int DecodeBudget::Waiting() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return int(m_waiting.size());
}

void DecodeBudget::Release(std::int64_t bytes)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Waiters are notified outside the lock, so each one can take the mutex as soon as it
        // wakes.
        m_held -= bytes;
    }
    m_changed.notify_all();
}
