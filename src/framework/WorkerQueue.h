#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

// Hands records from one worker thread to a window without the worker ever
// waiting for the user-interface thread:
//  - the worker Push()es a record; the ready event is posted to the receiver
//    only when the queue was empty, so one event carries a whole burst;
//  - the window's handler of that event calls TakeAll();
//  - Stop() sets the stop flag, joins the worker without a time limit and
//    frees what is still queued; the worker reads StopRequested() between
//    items.
// The queue owns a record from Push() until TakeAll() hands it over. The
// receiver must outlive the worker: its owner calls Stop() in its destructor
// before anything the worker uses goes away. Events already posted to a
// receiver that is then destroyed are dropped by Qt.
template <typename Item> class WorkerQueue
{
public:
    using ItemPtr = std::unique_ptr<Item>;

    WorkerQueue(QObject* receiver, QEvent::Type readyType) : m_receiver(receiver), m_readyType(readyType) {}
    ~WorkerQueue() { Stop(); }

    WorkerQueue(const WorkerQueue&) = delete;
    WorkerQueue& operator=(const WorkerQueue&) = delete;

    // Worker thread. inStep runs under the same lock, for a list the window
    // keeps in step with the queue.
    void Push(ItemPtr item, const std::function<void()>& inStep = {})
    {
        bool wasEmpty = false;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            wasEmpty = m_queue.empty();
            m_queue.push_back(std::move(item));
            if (inStep)
                inStep();
        }
        if (wasEmpty)
            QCoreApplication::postEvent(m_receiver, new QEvent(m_readyType));
    }

    bool StopRequested() const { return m_stop.load(); }

    // User-interface thread: every queued record, front first.
    std::deque<ItemPtr> TakeAll()
    {
        std::deque<ItemPtr> taken;
        const std::lock_guard<std::mutex> lock(m_mutex);
        taken.swap(m_queue);
        return taken;
    }

    // The lock that guards the queue, for reading the window's own list that
    // is kept in step with it.
    std::mutex& Mutex() { return m_mutex; }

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
        std::deque<ItemPtr> dropped;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            dropped.swap(m_queue);
        }
    }

    // A worker was started and not yet joined (it may have finished its work).
    bool HasWorker() const { return m_thread.joinable(); }

private:
    QObject* m_receiver;
    QEvent::Type m_readyType;
    std::mutex m_mutex;
    std::deque<ItemPtr> m_queue;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
