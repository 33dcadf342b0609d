#pragma once

#include <QObject>

class QWidget;

// Tells on stderr when a window first showed, for the start-up benchmark:
// "first-paint NS" at the window's first paint event and "first-frame NS"
// once that frame is done and the event loop is back, both on the monotonic
// clock (CLOCK_MONOTONIC, in nanoseconds). Off unless the environment
// variable DRAVIK_REPORT_FIRST_PAINT is set; with the value "exit" the window
// is then closed as the user would close it. User-interface thread only.
class FirstPaintReport : public QObject
{
public:
    // Watches `window` when the environment asks for it (the report is then
    // a child of the window); null otherwise.
    static FirstPaintReport* Install(QWidget* window);
    static long long MonotonicNs();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    FirstPaintReport(QWidget* window, bool closeAfter);

    QWidget* m_window;
    bool m_closeAfter;
    bool m_painted = false;
};
