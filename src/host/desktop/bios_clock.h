#pragma once
// The BIOS time-of-day count on the desktop: read once from the wall clock at
// start and carried on by the monotonic clock from then on.
#include <cstdint>

#include "monotonic_clock.h"
#include "host/pc/bios_ticks.h"

namespace vexil::host {

class BiosClock {
public:
    BiosClock(MonotonicClock& clock, MonotonicClock::Nanos sinceMidnightNow)
        : clock_(clock), anchor_(clock.now()), midnightOffset_(sinceMidnightNow) {}

    std::uint16_t tickCount() { return biosTickCount(midnightOffset_ + (clock_.now() - anchor_)); }

    // Local time of day from the wall clock.
    static MonotonicClock::Nanos localTimeSinceMidnight();

private:
    MonotonicClock& clock_;
    MonotonicClock::Nanos anchor_;
    MonotonicClock::Nanos midnightOffset_;
};

}  // namespace vexil::host
