#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include <QEvent>
#include <QObject>

#include "framework/ResultQueue.h"

// One worker thread whose records reach a window through a ResultQueue:
//  - Stop() sets the stop flag, joins the worker without a time limit and
//    frees what is still queued; the worker reads StopRequested() between
//    items (and raises nothing in the image library by itself: a worker that
//    must stop mid-picture opens an ImageLibraryStop scope on StopFlag()).
// The receiver must outlive the worker: its owner calls Stop() in its
// destructor before anything the worker uses goes away.
template <typename Item> class WorkerQueue
{
public:
    using ItemPtr = std::unique_ptr<Item>;

    WorkerQueue(QObject* receiver, QEvent::Type readyType) : m_results(receiver, readyType) {}
    ~WorkerQueue() { Stop(); }

    WorkerQueue(const WorkerQueue&) = delete;
    WorkerQueue& operator=(const WorkerQueue&) = delete;

    // Worker thread. inStep runs under the queue's lock, for a list the
    // window keeps in step with the queue.
    void Push(ItemPtr item, const std::function<void()>& inStep = {}) { m_results.Push(std::move(item), inStep); }

    bool StopRequested() const { return m_stop.load(); }

    // The flag Stop() raises, for an ImageLibraryStop scope in the worker.
    const std::atomic<bool>& StopFlag() const { return m_stop; }

    // User-interface thread: every queued record, front first.
    std::deque<ItemPtr> TakeAll() { return m_results.TakeAll(); }

    // The lock that guards the queue, for reading the window's own list that
    // is kept in step with it.
    std::mutex& Mutex() { return m_results.Mutex(); }

    // User-interface thread. A running worker is stopped first; the stop flag
    // is cleared before the new one starts.
    void Start(std::function<void()> work)
    {
        Stop();
        m_stop.store(false);
        m_thread = std::thread(std::move(work));
    }

    // User-interface thread.
    void Stop()
    {
        m_stop.store(true);
        if (m_thread.joinable())
            m_thread.join();
        m_results.Clear();
    }

    // A worker was started and not yet joined (it may have finished its work).
    bool HasWorker() const { return m_thread.joinable(); }

private:
    ResultQueue<Item> m_results;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
