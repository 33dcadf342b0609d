#pragma once

#include <chrono>
#include <utility>
#include <vector>

#include <QTimer>

namespace benchphotos {

// The longest gap between ticks of a 1-ms timer on the thread that makes it
// (the user-interface thread): how long that thread was kept from its
// events. Runs from construction; Reset starts a new measure.
class StallMeter
{
public:
    StallMeter();
    void Reset();
    // In milliseconds, since construction or the last Reset.
    double Max() const { return m_max; }
    // Every gap longer than `ms`: (when it began, its length), since
    // construction or the last Reset.
    void RecordGapsOver(double ms) { m_recordOver = ms; }
    const std::vector<std::pair<double, double>>& Gaps() const { return m_gaps; }

private:
    using Clock = std::chrono::steady_clock;

    QTimer m_timer;
    Clock::time_point m_start = Clock::now();
    Clock::time_point m_last = m_start;
    double m_max = 0;
    double m_recordOver = 0;
    std::vector<std::pair<double, double>> m_gaps;
};

} // namespace benchphotos
