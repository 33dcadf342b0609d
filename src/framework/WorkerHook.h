#pragma once

#include <mutex>
#include <utility>

// A step that tests put in place on worker threads: set from the test's
// thread while workers may be running, each worker reading a copy under the
// lock, so that a hook replaced meanwhile is never read half-written.
template <typename Fn> class WorkerHook
{
public:
    // Puts `hook` in place (an empty one removes it); returns the one before.
    Fn Exchange(Fn hook)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return std::exchange(m_hook, std::move(hook));
    }
    Fn Get() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_hook;
    }

private:
    mutable std::mutex m_mutex;
    Fn m_hook;
};
