#include <atomic>
#include <chrono>
#include <thread>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

#include "framework/CancellableSend.h"

namespace {

// Lets the user-interface thread run its events until done is set.
void RunUntil(const std::atomic<bool>& done)
{
    QElapsedTimer t;
    t.start();
    while (!done && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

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
    QObject receiver;
    CancellableSend send;
    std::atomic<bool> sending{false};
    std::atomic<bool> ran{false};
    bool result = true;
    std::thread worker([&] {
        sending = true;
        result = send.Send(&receiver, [&] { ran = true; });
    });
    while (!sending)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The user-interface thread stops the worker without running events: a
    // plain blocking call would never return here.
    send.Cancel();
    worker.join();
    EXPECT_FALSE(result);
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran) << "an abandoned call must not run later";

    // Cancelled sends return at once until the next start resets it.
    EXPECT_FALSE(send.Send(&receiver, [] {}));
    send.Reset();
    EXPECT_TRUE(send.Send(&receiver, [] {}));
}

TEST(CancellableSendTest, OnTheReceiversThreadTheCallIsDirect)
{
    QObject receiver;
    CancellableSend send;
    bool ran = false;
    EXPECT_TRUE(send.Send(&receiver, [&] { ran = true; }));
    EXPECT_TRUE(ran);
}
