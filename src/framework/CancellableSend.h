#pragma once

#include <functional>
#include <memory>

class QObject;

// A synchronous hand-over from a worker thread to an object of the
// user-interface thread that a stop can always break: Send() queues the call
// to the receiver's thread and waits for it, and Cancel() (called by the
// thread that is about to join the worker) ends every wait at once, so the
// join cannot deadlock. On the receiver's own thread the call is made
// directly. A call that has started always finishes before Send() returns.
class CancellableSend
{
public:
    CancellableSend();
    ~CancellableSend();

    CancellableSend(const CancellableSend&) = delete;
    CancellableSend& operator=(const CancellableSend&) = delete;

    // True when the call ran; false when it was cancelled, or the receiver
    // went away before it could run. Any thread.
    bool Send(QObject* receiver, std::function<void()> call);

    // Wakes every waiting Send and makes later ones return false at once.
    void Cancel();
    // Allows sends again; before the next worker starts.
    void Reset();
    bool IsCancelled() const;

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};
