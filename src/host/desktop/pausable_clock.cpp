#include "pausable_clock.h"

namespace vexil::host {

MonotonicClock::Nanos PausableClock::now() {
    std::lock_guard lock(mutex_);
    return (paused_ ? pausedAt_ : real_.now()) - offset_;
}

void PausableClock::sleepUntil(Nanos deadline) {
    for (;;) {
        Nanos realDeadline;
        {
            std::unique_lock lock(mutex_);
            resumed_.wait(lock, [&] { return !paused_; });
            if (real_.now() - offset_ >= deadline) return;
            realDeadline = deadline + offset_;
        }
        // A pause that begins during this sleep moves the deadline on; the
        // loop sleeps again for what is left once it is over.
        real_.sleepUntil(realDeadline);
    }
}

void PausableClock::pause() {
    std::lock_guard lock(mutex_);
    if (paused_) return;
    paused_ = true;
    pausedAt_ = real_.now();
}

void PausableClock::resume() {
    {
        std::lock_guard lock(mutex_);
        if (!paused_) return;
        paused_ = false;
        offset_ += real_.now() - pausedAt_;
    }
    resumed_.notify_all();
}

bool PausableClock::paused() const {
    std::lock_guard lock(mutex_);
    return paused_;
}

MonotonicClock::Nanos PausableClock::pausedFor() const {
    std::lock_guard lock(mutex_);
    return offset_ + (paused_ ? real_.now() - pausedAt_ : Nanos{});
}

}  // namespace vexil::host
