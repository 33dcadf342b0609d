#include "framework/CancellableSend.h"

#include <condition_variable>
#include <mutex>

#include <QMetaObject>
#include <QObject>
#include <QThread>

struct CancellableSend::Shared
{
    std::mutex mutex;
    std::condition_variable wake;
    bool cancelled = false;
};

namespace {

// One send's progress, guarded by the shared mutex.
struct Call
{
    bool started = false;
    bool ran = false;
    bool finished = false;  // ran, or will never run
    bool abandoned = false; // the sender stopped waiting: do not start
};

} // namespace

CancellableSend::CancellableSend() : m_shared(std::make_shared<Shared>()) {}

CancellableSend::~CancellableSend()
{
    Cancel();
}

bool CancellableSend::Send(QObject* receiver, std::function<void()> call)
{
    if (!receiver || IsCancelled())
        return false;
    if (QThread::currentThread() == receiver->thread()) {
        call();
        return true;
    }

    // Travels with the queued call; when the call has run, or its event was
    // dropped because the receiver was destroyed, the last copy marks the
    // send finished.
    struct Token
    {
        Token(std::shared_ptr<Shared> s, std::shared_ptr<Call> c) : shared(std::move(s)), call(std::move(c))
        {
        }
        ~Token()
        {
            const std::lock_guard<std::mutex> lock(shared->mutex);
            call->finished = true;
            shared->wake.notify_all();
        }
        std::shared_ptr<Shared> shared;
        std::shared_ptr<Call> call;
    };

    // Made under the lock, and the queued call takes the lock before it
    // reads them: the hand-over of this state does not rest on the event
    // queue's own locking alone.
    std::shared_ptr<Call> state;
    std::shared_ptr<Token> token;
    {
        const std::lock_guard<std::mutex> lock(m_shared->mutex);
        state = std::make_shared<Call>();
        token = std::make_shared<Token>(m_shared, state);
    }
    const bool queued = QMetaObject::invokeMethod(
        receiver,
        [shared = m_shared, token, state, call = std::move(call)] {
            {
                const std::lock_guard<std::mutex> lock(shared->mutex);
                if (state->abandoned)
                    return;
                state->started = true;
            }
            call();
            const std::lock_guard<std::mutex> lock(shared->mutex);
            state->ran = true;
            shared->wake.notify_all();
        },
        Qt::QueuedConnection);
    token.reset();
    if (!queued)
        return false;

    std::unique_lock<std::mutex> lock(m_shared->mutex);
    m_shared->wake.wait(lock, [&] { return state->finished || (m_shared->cancelled && !state->started); });
    if (!state->finished && !state->started) {
        state->abandoned = true;
        return false;
    }
    // A call that has begun may use what the sender lent it: wait for its end.
    m_shared->wake.wait(lock, [&] { return state->finished || state->ran; });
    return state->ran;
}

void CancellableSend::Cancel()
{
    const std::lock_guard<std::mutex> lock(m_shared->mutex);
    m_shared->cancelled = true;
    m_shared->wake.notify_all();
}

void CancellableSend::Reset()
{
    const std::lock_guard<std::mutex> lock(m_shared->mutex);
    m_shared->cancelled = false;
}

bool CancellableSend::IsCancelled() const
{
    const std::lock_guard<std::mutex> lock(m_shared->mutex);
    return m_shared->cancelled;
}
