#pragma once
// The BIOS time-of-day count: timer ticks of 1,193,182 / 65,536 Hz since local
// midnight, back to 0 when a day's 1,573,040 ticks are full. Read once from the
// wall clock at start and carried on by the monotonic clock from then on.
#include <cstdint>

#include "host/desktop/monotonic_clock.h"

namespace vexil::host {

inline constexpr std::uint64_t kBiosTicksPerDay = 0x1800B0;

// The low 16 bits of the count at a time after midnight.
std::uint16_t biosTickCount(MonotonicClock::Nanos sinceMidnight);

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
