#pragma once
// The PC timer's tick, 1,193,182 / 65,536 Hz, counted in frames of sample
// time with an exact integer remainder: tick k falls at frame
// ceil(k x rate x 65,536 / 1,193,182), so after any number of frames the
// count of ticks is floor(frames x 1,193,182 / (rate x 65,536)) and never
// drifts.
#include <cstdint>

#include "machine/pc_timing.h"

namespace vexil::host {

class TickClock {
public:
    explicit TickClock(unsigned sampleRate) : period_(static_cast<std::uint64_t>(sampleRate) * kPitDivisor) {}

    // Frames to render before the next tick falls (at least 1).
    std::uint64_t framesToTick() const { return (period_ - phase_ + kPitHz - 1) / kPitHz; }

    // Moves on by frames, at most framesToTick(); true when the tick fell.
    bool advance(std::uint64_t frames) {
        phase_ += frames * kPitHz;
        if (phase_ < period_) return false;
        phase_ -= period_;
        return true;
    }

private:
    std::uint64_t period_;     // one tick, in units of 1 / (rate x 65,536 x ...) frames
    std::uint64_t phase_ = 0;  // time since the last tick, same units; < period_
};

}  // namespace vexil::host
