#pragma once

#include <exception>
#include <functional>

#include <QApplication>
#include <QString>

// The application object of the event loop. An exception thrown by an event
// handler (a std::exception, std::bad_alloc among them) would otherwise end
// the program and lose unsaved work: it is caught here, the event counts as
// not handled, the failure is named in the main window's status bar, and the
// loop goes on. User-interface thread only.
class GuardedApplication : public QApplication
{
public:
    GuardedApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Where a caught failure is told; the default shows it in the status bar
    // of the current application's main window. Returns the previous one.
    using Reporter = std::function<void(const QString&)>;
    static Reporter SetReporter(Reporter reporter);

    // The status-bar text for a caught exception.
    static QString Describe(const std::exception& e);
};
