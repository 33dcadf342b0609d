/*
 * Checks that when an event handler throws, the application instance (a GuardedApplication) turns
 * the exception into a "The command failed: ..." message and event delivery goes on. A
 * runtime_error shows its own text, while bad_alloc shows a fixed "not enough memory." text. By
 * default the message lands in the status bar of the CWinAppEx main window, and SetReporter can
 * send it elsewhere.
 */
#include "framework/GuardedApplication.h"

#include <new>
#include <stdexcept>

#include <QCoreApplication>
#include <QEvent>
#include <QMainWindow>
#include <QStatusBar>

#include <gtest/gtest.h>

#include "framework/CWinAppEx.h"

namespace {

// A widget whose handler of one event type throws what it is told to.
class ThrowingWidget : public QWidget
{
public:
    // Selects which exception the next QEvent::User throws. The test switches it between
    // deliveries.
    enum class What
    {
        runtimeError,
        badAlloc
    };
    What what = What::runtimeError;
    // Counts User events that reached the handler, so the test can confirm the posted event still
    // arrived after the first one threw.
    int handled = 0;

protected:
    bool event(QEvent* e) override
    {
        // Every other event goes to QWidget, so the widget still shows and lays out normally.
        if (e->type() != QEvent::User)
            return QWidget::event(e);
        ++handled;
        if (what == What::badAlloc)
            throw std::bad_alloc();
        throw std::runtime_error("the disk is full");
    }
};

TEST(GuardedApplicationTest, HandlerThatThrowsIsNamedInTheStatusBarAndTheLoopGoesOn)
{
    // Everything below depends on the process-wide application being a GuardedApplication, so the
    // test stops here if it is not.
    ASSERT_NE(dynamic_cast<GuardedApplication*>(QCoreApplication::instance()), nullptr);
    CWinAppEx app;
    QMainWindow frame;
    // The status bar that receives the message belongs to m_pMainWnd. It is cleared at the end
    // because app outlives frame.
    app.m_pMainWnd = &frame;
    ThrowingWidget widget;

    QEvent sent(QEvent::User);
    // False because the handler threw before returning true.
    EXPECT_FALSE(QCoreApplication::sendEvent(&widget, &sent));
    EXPECT_EQ(frame.statusBar()->currentMessage(), QStringLiteral("The command failed: the disk is full"));

    widget.what = ThrowingWidget::What::badAlloc;
    QCoreApplication::postEvent(&widget, new QEvent(QEvent::User));
    // Posting and then flushing takes the queued route rather than a direct send. A count of 2
    // shows the second event ran after the first failure.
    QCoreApplication::sendPostedEvents(&widget, QEvent::User);
    EXPECT_EQ(widget.handled, 2);
    EXPECT_EQ(frame.statusBar()->currentMessage(), QStringLiteral("The command failed: not enough memory."));
    app.m_pMainWnd = nullptr;
}

TEST(GuardedApplicationTest, ReporterCanBeReplaced)
{
    QString told;
    // SetReporter returns the reporter it replaces. It is put back below so that later tests
    // report to the status bar again.
    const auto previous = GuardedApplication::SetReporter([&](const QString& text) { told = text; });
    ThrowingWidget widget;
    QEvent sent(QEvent::User);
    QCoreApplication::sendEvent(&widget, &sent);
    GuardedApplication::SetReporter(previous);
    EXPECT_EQ(told, QStringLiteral("The command failed: the disk is full"));
}

} // namespace
