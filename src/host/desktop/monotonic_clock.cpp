/*
 * Reads std::chrono::steady_clock as nanoseconds since its epoch, and turns such a count back into
 * a time point to sleep towards.
 */
#include "monotonic_clock.h"

#include <thread>

namespace vexil::host {

MonotonicClock::Nanos SystemMonotonicClock::now() {
    return std::chrono::duration_cast<Nanos>(std::chrono::steady_clock::now().time_since_epoch());
}

void SystemMonotonicClock::sleepUntil(Nanos deadline) {
    std::this_thread::sleep_until(std::chrono::steady_clock::time_point(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(deadline)));
}

}  // namespace vexil::host
