/*
 * Times a window's first showing: Install makes a report only when the environment variable is
 * set, eventFilter stamps the first paint and posts a custom event to the report, and event stamps
 * its arrival, detaches the filter and, for "exit", closes the window.
 */
#include "app/FirstPaintReport.h"

#include <cstdio>
#include <ctime>

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace {

// Ahead of every other posted event: delivered as soon as the paint that
// posted it has ended, the whole window painted and flushed.
const QEvent::Type kFrameDone = static_cast<QEvent::Type>(QEvent::registerEventType());

} // namespace

FirstPaintReport* FirstPaintReport::Install(QWidget* window)
{
    if (!window || !qEnvironmentVariableIsSet("DRAVIK_REPORT_FIRST_PAINT"))
        return nullptr;
    const bool closeAfter = qgetenv("DRAVIK_REPORT_FIRST_PAINT") == "exit";
    return new FirstPaintReport(window, closeAfter);
}

FirstPaintReport::FirstPaintReport(QWidget* window, bool closeAfter)
    : QObject(window), m_window(window), m_closeAfter(closeAfter)
{
    window->installEventFilter(this);
}

long long FirstPaintReport::MonotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

bool FirstPaintReport::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Paint && !m_painted) {
        // Later paint events pass through unreported while the filter stays installed.
        m_painted = true;
        std::fprintf(stderr, "first-paint %lld\n", MonotonicNs());
        QCoreApplication::postEvent(this, new QEvent(kFrameDone), Qt::HighEventPriority);
    }
    return QObject::eventFilter(watched, event);
}

bool FirstPaintReport::event(QEvent* event)
{
    if (event->type() != kFrameDone)
        return QObject::event(event);
    std::fprintf(stderr, "first-frame %lld\n", MonotonicNs());
    std::fflush(stderr);
    // The report itself is not deleted; as the window's child it lives until the window goes.
    m_window->removeEventFilter(this);
    if (m_closeAfter)
        m_window->close();
    return true;
}
