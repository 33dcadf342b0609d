/*
 * Measures how long the constructing thread goes without running its events: a precise timer asks
 * for a tick every millisecond, and each tick takes the time since the previous one. The tick
 * keeps the largest gap. Once a threshold is set, it also records each longer gap with its start
 * time, counted from m_start.
 */
#include "support/StallMeter.h"

#include <algorithm>

namespace benchphotos {

StallMeter::StallMeter()
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(1);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        const auto now = Clock::now();
        const double gap = std::chrono::duration<double, std::milli>(now - m_last).count();
        const double at = std::chrono::duration<double, std::milli>(now - m_start).count();
        m_max = std::max(m_max, gap);
        if (m_recordOver > 0 && gap > m_recordOver)
            m_gaps.emplace_back(at - gap, gap);
        m_last = now;
    });
    m_timer.start();
}

void StallMeter::Reset()
{
    // Both time points restart, so the first gap after a reset is measured from here and not from
    // the last tick before it.
    m_start = m_last = Clock::now();
    m_max = 0;
    m_gaps.clear();
}

} // namespace benchphotos
