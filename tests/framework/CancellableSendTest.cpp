#include <atomic>
#include <latch>
#include <thread>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

#include "framework/CancellableSend.h"
#include "support/Wait.h"

namespace {

// Lets the user-interface thread run its events until done is set.
void RunUntil(const std::atomic<bool>& done)
{
    ASSERT_TRUE(support::WaitFor([&] { return done.load(); }));
}

// The event loop of a thread that has not started yet: it counts the posts
// made to it down on a latch. Once started it delivers what was posted.
class PostWatch : public QAbstractEventDispatcher
{
public:
    explicit PostWatch(std::latch& posted) : m_posted(posted) {}
    bool processEvents(QEventLoop::ProcessEventsFlags) override
    {
        QCoreApplication::sendPostedEvents();
        return true;
    }
    void registerSocketNotifier(QSocketNotifier*) override {}
    void unregisterSocketNotifier(QSocketNotifier*) override {}
    void registerTimer(int, qint64, Qt::TimerType, QObject*) override {}
    bool unregisterTimer(int) override { return false; }
    bool unregisterTimers(QObject*) override { return false; }
    QList<TimerInfo> registeredTimers(QObject*) const override { return {}; }
    int remainingTime(int) override { return -1; }
    void wakeUp() override
    {
        if (!m_counted.exchange(true))
            m_posted.count_down();
    }
    void interrupt() override {}

private:
    std::latch& m_posted;
    std::atomic<bool> m_counted{false};
};

} // namespace

TEST(CancellableSendTest, AWorkersSendRunsOnTheReceiversThreadAndWaitsForIt)
{
    QObject receiver;
    CancellableSend send;
    QThread* ranOn = nullptr;
    int value = 0;
    int seenAfterSend = -1;
    bool result = false;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        result = send.Send(&receiver, [&] {
            ranOn = QThread::currentThread();
            value = 42;
        });
        seenAfterSend = value;
        done = true;
    });
    RunUntil(done);
    worker.join();
    EXPECT_TRUE(result);
    EXPECT_EQ(ranOn, receiver.thread());
    EXPECT_EQ(seenAfterSend, 42);
}

TEST(CancellableSendTest, ACancelWakesAWorkerWhileTheUserInterfaceJoinsIt)
{
    // The receiver lives on a thread that is not running yet, whose event
    // loop says when something is posted to it: the cancel comes only once
    // the worker has queued its call and waits for it.
    std::latch posted(1);
    QThread receiverThread;
    receiverThread.setEventDispatcher(new PostWatch(posted));
    QObject receiver;
    receiver.moveToThread(&receiverThread);
    CancellableSend send;
    std::atomic<bool> ran{false};
    bool result = true;
    std::thread worker([&] { result = send.Send(&receiver, [&] { ran = true; }); });
    posted.wait();
    // The user-interface thread stops the worker without running events: a
    // plain blocking call would never return here.
    send.Cancel();
    worker.join();
    EXPECT_FALSE(result);

    // The abandoned call is delivered when the receiver's thread runs, and
    // must not run then.
    QMetaObject::invokeMethod(&receiver, [] { QThread::currentThread()->quit(); }, Qt::QueuedConnection);
    receiverThread.start();
    ASSERT_TRUE(receiverThread.wait(support::kWaitMs));
    EXPECT_FALSE(ran) << "an abandoned call must not run later";

    // Cancelled sends return at once until the next start resets it.
    QObject here;
    EXPECT_FALSE(send.Send(&here, [] {}));
    send.Reset();
    EXPECT_TRUE(send.Send(&here, [] {}));
}

TEST(CancellableSendTest, OnTheReceiversThreadTheCallIsDirect)
{
    QObject receiver;
    CancellableSend send;
    bool ran = false;
    EXPECT_TRUE(send.Send(&receiver, [&] { ran = true; }));
    EXPECT_TRUE(ran);
}
