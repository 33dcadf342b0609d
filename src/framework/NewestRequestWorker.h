#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <QEvent>
#include <QObject>
#include <QString>

#include "framework/ImageLibraryLimits.h"
#include "framework/ImageLibraryStop.h"
#include "framework/ResultQueue.h"
#include "framework/ThreadPriority.h"
#include "framework/WorkerHook.h"

// Runs the newest of a stream of requests off the user-interface thread and
// hands its result back there; only the newest one matters:
//  - Request() supersedes the request before it: one still waiting is
//    dropped unrun, a running one has its stop flag raised (the work runs
//    inside an ImageLibraryStop scope on it), and whatever a superseded
//    request gives is dropped, never handed over.
//  - A request names a key (the file it reads). `keyStop` rises only when
//    the newer request has another key, so a step that depends on the key
//    alone (the decode of that file) may run on for the newer request.
//  - At most `threads` requests run at once: with 2, a superseded request
//    that ignores its flag (the PNG reader does) keeps one thread while the
//    newest runs on the other; with 1 the requests run one after the other,
//    so the work may keep state from one to the next without a lock.
//  - The threads start with the first request, below the user-interface
//    thread's priority and at the image library's thread limit of the
//    options, and are joined by Stop() (and the destructor) without a time
//    limit; what is still queued is freed then.
//  - Dispose() and OffThread() free large pictures on a worker instead of
//    the user-interface thread, where unmapping them stalls the window.
// Everything but the work runs on the user-interface thread, the handler
// too. The owner stops the worker (or destroys it) before anything the work
// uses goes away.
template <typename Result> class NewestRequestWorker : public QObject
{
public:
    struct Options
    {
        int threads = 1;
        // The image library's thread limit on the worker threads; 0 keeps
        // the process's. Pictures made under a lower limit must not be
        // worked on by the library on other threads afterwards.
        int libraryThreads = 0;
    };
    // The flags of one request, raised by the user-interface thread.
    struct Stops
    {
        const std::atomic<bool>& stop;    // superseded, cancelled or stopped
        const std::atomic<bool>& keyStop; // as stop, unless by a request of the same key
    };
    // Runs on a worker thread; null for nothing to hand over.
    using Work = std::function<std::unique_ptr<Result>(const Stops& stops)>;
    using Handler = std::function<void(std::unique_ptr<Result> result)>;
    // Tests: runs on the worker thread before each request's work, inside its
    // stop scope, with the request's key (a test holds a request there). One
    // hook for every worker of this result type.
    using Hook = std::function<void(const QString& key)>;

    NewestRequestWorker(Handler handler, Options options)
        : m_handler(std::move(handler)), m_options(options), m_results(this, ReadyType())
    {
        m_options.threads = std::max(1, m_options.threads);
    }
    ~NewestRequestWorker() override { Stop(); }

    NewestRequestWorker(const NewestRequestWorker&) = delete;
    NewestRequestWorker& operator=(const NewestRequestWorker&) = delete;

    static Hook SetHookForTesting(Hook hook) { return s_hook.Exchange(std::move(hook)); }

    void Request(const QString& key, Work work)
    {
        auto job = std::make_shared<Job>();
        job->generation = ++m_generation;
        job->key = key;
        job->work = std::move(work);
        m_awaiting = true;
        std::shared_ptr<Job> dropped;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            for (const std::shared_ptr<Job>& running : m_running) {
                running->stop.store(true);
                if (running->key != key)
                    running->keyStop.store(true);
            }
            dropped = std::exchange(m_pending, std::move(job));
        }
        m_wake.notify_one();
        StartThreads();
    }

    // Nothing asked for is wanted any more.
    void Cancel()
    {
        ++m_generation;
        m_awaiting = false;
        std::shared_ptr<Job> dropped;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            RaiseAll();
            dropped = std::move(m_pending);
        }
        DisposeQueued();
    }

    // Cancels and joins every thread, superseded requests included; frees
    // what is queued. A later request starts the threads again.
    void Stop()
    {
        ++m_generation;
        m_awaiting = false;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
            RaiseAll();
            m_pending.reset();
        }
        m_wake.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
        m_threads.clear();
        std::vector<std::function<void()>> left;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = false;
            left.swap(m_offThread);
        }
        for (auto& task : left)
            task();
        m_results.Clear();
    }

    // The newest request's result has not been handed over yet.
    bool IsBusy() const { return m_awaiting; }
    // No request waits or runs, superseded ones included.
    bool Idle() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return !m_pending && m_running.empty();
    }

    // Runs `task` on a worker thread, between requests (tasks: freeing).
    void OffThread(std::function<void()> task)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_offThread.push_back(std::move(task));
        }
        m_wake.notify_one();
        StartThreads();
    }
    // Frees `value` on a worker thread.
    template <typename T> void Dispose(T value)
    {
        OffThread([held = std::make_shared<T>(std::move(value))]() mutable { held.reset(); });
    }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != ReadyType())
            return QObject::event(event);
        for (std::unique_ptr<Done>& done : m_results.TakeAll()) {
            if (!m_awaiting || done->generation != m_generation) {
                Dispose(std::move(done)); // superseded after it was queued
                continue;
            }
            m_awaiting = false;
            if (m_handler)
                m_handler(std::move(done->result));
        }
        return true;
    }

private:
    struct Job
    {
        std::uint64_t generation = 0;
        QString key;
        Work work;
        std::atomic<bool> stop{false};
        std::atomic<bool> keyStop{false};
    };
    struct Done
    {
        std::uint64_t generation = 0;
        std::unique_ptr<Result> result;
    };

    static QEvent::Type ReadyType()
    {
        static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }

    // Under m_mutex.
    void RaiseAll()
    {
        for (const std::shared_ptr<Job>& running : m_running) {
            running->stop.store(true);
            running->keyStop.store(true);
        }
    }

    void DisposeQueued()
    {
        std::deque<std::unique_ptr<Done>> queued = m_results.TakeAll();
        if (!queued.empty())
            Dispose(std::move(queued));
    }

    void StartThreads()
    {
        while (int(m_threads.size()) < m_options.threads)
            m_threads.emplace_back([this] { Run(); });
    }

    void Run()
    {
        // The user-interface thread goes first: the work (and the library's
        // threads it starts, which inherit it) runs lower.
        LowerThreadPriority();
        if (m_options.libraryThreads > 0)
            ImageLibraryLimits::SetThreadLimit(m_options.libraryThreads);
        for (;;) {
            std::shared_ptr<Job> job;
            std::vector<std::function<void()>> tasks;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [this] { return m_quit || m_pending || !m_offThread.empty(); });
                tasks.swap(m_offThread);
                if (!m_quit && m_pending) {
                    job = std::move(m_pending);
                    m_running.push_back(job);
                }
            }
            for (auto& task : tasks)
                task();
            tasks.clear();
            if (!job) {
                const std::lock_guard<std::mutex> lock(m_mutex);
                if (m_quit)
                    return;
                continue;
            }
            std::unique_ptr<Result> result;
            {
                const ImageLibraryStop::Scope scope(job->stop);
                if (const Hook hook = s_hook.Get())
                    hook(job->key);
                result = job->work(Stops{job->stop, job->keyStop});
            }
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                std::erase(m_running, job);
            }
            // A superseded request's result is freed here, on this thread;
            // one superseded later is dropped by its generation.
            if (result && !job->stop.load()) {
                auto done = std::make_unique<Done>();
                done->generation = job->generation;
                done->result = std::move(result);
                m_results.Push(std::move(done));
            }
        }
    }

    static inline WorkerHook<Hook> s_hook;

    Handler m_handler;
    Options m_options;
    std::uint64_t m_generation = 0; // user-interface thread: of the newest request or cancel
    bool m_awaiting = false;        // user-interface thread
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::shared_ptr<Job> m_pending;                 // guarded by m_mutex
    std::vector<std::shared_ptr<Job>> m_running;    // guarded by m_mutex
    std::vector<std::function<void()>> m_offThread; // guarded by m_mutex
    bool m_quit = false;                            // guarded by m_mutex
    ResultQueue<Done> m_results;
    std::vector<std::thread> m_threads; // user-interface thread
};
