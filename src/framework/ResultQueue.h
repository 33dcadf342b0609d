#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

// Hands records from worker threads to a window without a worker ever
// waiting for the user-interface thread:
//  - a worker Push()es a record; the ready event is posted to the receiver
//    only when the queue was empty, so one event carries a whole burst;
//  - the window's handler of that event calls TakeAll().
// Any number of workers may push. The queue owns a record from Push() until
// TakeAll() hands it over or Clear() frees it. Events already posted to a
// receiver that is then destroyed are dropped by Qt; the receiver's owner
// makes sure no worker pushes after the receiver is gone.
template <typename Item> class ResultQueue
{
public:
    using ItemPtr = std::unique_ptr<Item>;

    ResultQueue(QObject* receiver, QEvent::Type readyType) : m_receiver(receiver), m_readyType(readyType) {}
    ResultQueue(const ResultQueue&) = delete;
    ResultQueue& operator=(const ResultQueue&) = delete;

    // Any thread. inStep runs under the same lock, for a list the window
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

    // Every queued record, front first.
    std::deque<ItemPtr> TakeAll()
    {
        std::deque<ItemPtr> taken;
        const std::lock_guard<std::mutex> lock(m_mutex);
        taken.swap(m_queue);
        return taken;
    }

    // Frees what is still queued (outside the lock).
    void Clear() { TakeAll(); }

    // The lock that guards the queue, for reading the window's own list that
    // is kept in step with it.
    std::mutex& Mutex() { return m_mutex; }

private:
    QObject* m_receiver;
    QEvent::Type m_readyType;
    std::mutex m_mutex;
    std::deque<ItemPtr> m_queue;
};
