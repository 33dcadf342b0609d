/*
 * Wraps every event dispatch in a try block; a std::exception escaping a handler is turned into
 * text by Describe and handed to the current reporter, by default the main window's status bar.
 * SetReporter swaps the reporter, and an empty one restores the default.
 */
#include "framework/GuardedApplication.h"

#include <new>
#include <utility>

#include <QMainWindow>
#include <QStatusBar>

#include "framework/CWinAppEx.h"

namespace {

// Ten seconds, after which the status bar clears the message.
constexpr int kStatusTimeoutMs = 10000;

void ShowInStatusBar(const QString& text)
{
    // Nothing is shown when there is no main window or it is not a QMainWindow.
    if (auto* frame = qobject_cast<QMainWindow*>(AfxGetMainWnd()))
        frame->statusBar()->showMessage(text, kStatusTimeoutMs);
}

GuardedApplication::Reporter& CurrentReporter()
{
    static GuardedApplication::Reporter reporter = ShowInStatusBar;
    return reporter;
}

} // namespace

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        // Reporting must not throw again from here.
        try {
            if (const Reporter& report = CurrentReporter())
                report(Describe(e));
        } catch (...) {
        }
        // Qt is told the event was not handled; exceptions not derived from std::exception are not
        // caught here.
        return false;
    }
}

GuardedApplication::Reporter GuardedApplication::SetReporter(Reporter reporter)
{
    return std::exchange(CurrentReporter(), reporter ? std::move(reporter) : Reporter(ShowInStatusBar));
}

QString GuardedApplication::Describe(const std::exception& e)
{
    // Out of memory gets a fixed text; others carry what(), read in the local 8-bit encoding.
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return QStringLiteral("The command failed: not enough memory.");
    return QStringLiteral("The command failed: %1").arg(QString::fromLocal8Bit(e.what()));
}
