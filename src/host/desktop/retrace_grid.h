#pragma once
// Mode 13h's vertical retraces on the monotonic clock: boundaries every
// 800 x 449 / 25,175,000 s (70.086 Hz), counted from when the grid was laid.
// A wait always ends at the next boundary after now, so a frame that ran
// long costs whole refreshes and a stall is never made up by a burst.
#include <cstdint>

#include "monotonic_clock.h"

namespace vexil::host {

class RetraceGrid {
public:
    using Nanos = MonotonicClock::Nanos;

    explicit RetraceGrid(MonotonicClock& clock) : clock_(clock), origin_(clock.now()) {}

    // Sleeps until the first boundary strictly after now and returns its number.
    std::uint64_t waitNextBoundary();

    // Boundary k's time after the origin, rounded down to the nanosecond.
    static Nanos boundaryOffset(std::uint64_t k);
    // The number of the last boundary at or before an offset from the origin.
    static std::uint64_t boundaryAtOrBefore(Nanos offset);

    MonotonicClock& clock() { return clock_; }
    Nanos origin() const { return origin_; }

private:
    MonotonicClock& clock_;
    Nanos origin_;
};

}  // namespace vexil::host
