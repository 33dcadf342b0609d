#pragma once

#include <QTest>

namespace support {

// How long a test waits for a state before it fails: long, because a loaded
// machine may be slow; a passing test never waits it out.
constexpr int kWaitMs = 30000;

// Runs the user-interface thread's events until `done()` holds or `ms` pass;
// the last value of `done()`. The one way tests wait: on a state, never on a
// clock.
template <typename Predicate> bool WaitFor(Predicate done, int ms = kWaitMs)
{
    return QTest::qWaitFor(done, ms);
}

} // namespace support
