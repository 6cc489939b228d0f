#pragma once
// The intro's own time on the desktop: the monotonic clock less every span
// spent paused. While paused it stands still, and a sleep towards one of its
// deadlines waits the pause out, then sleeps what was left of it: the retrace
// grid and the BIOS count laid on this clock resume where they stopped, as a
// PC's did after its Pause key.
#include <condition_variable>
#include <mutex>

#include "monotonic_clock.h"

namespace vexil::host {

class PausableClock final : public MonotonicClock {
public:
    explicit PausableClock(MonotonicClock& real) : real_(real) {}

    Nanos now() override;
    void sleepUntil(Nanos deadline) override;

    // Any thread. Pausing twice, or resuming while running, does nothing.
    void pause();
    void resume();
    bool paused() const;
    // The time spent paused so far, on the real clock.
    Nanos pausedFor() const;

private:
    MonotonicClock& real_;
    mutable std::mutex mutex_;  // guards what follows
    std::condition_variable resumed_;
    bool paused_ = false;
    Nanos pausedAt_{};  // real time
    Nanos offset_{};    // real time minus own time
};

}  // namespace vexil::host
