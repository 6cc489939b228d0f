#pragma once
// The clock the desktop host paces itself by. The intro's timing is derived
// from one monotonic clock, so a change of the wall clock never makes it jump;
// tests inject a clock of their own.
#include <chrono>

namespace vexil::host {

class MonotonicClock {
public:
    using Nanos = std::chrono::nanoseconds;
    virtual ~MonotonicClock() = default;
    // Time since an arbitrary fixed origin; never goes back.
    virtual Nanos now() = 0;
    // Sleeps (never spins) until now() >= deadline.
    virtual void sleepUntil(Nanos deadline) = 0;
};

// The standard library's steady clock; a sleep keeps to its deadline, so one
// cut short by a signal resumes towards the same deadline.
class SystemMonotonicClock final : public MonotonicClock {
public:
    Nanos now() override;
    void sleepUntil(Nanos deadline) override;
};

}  // namespace vexil::host
