/*
 * Turns the wall clock's local time into nanoseconds since midnight, whole seconds and fraction
 * apart: 13:30:05.25 gives 48605 s plus 250 ms.
 */
#include "bios_clock.h"

#include <ctime>

#include "host/system/local_time.h"

namespace vexil::host {

MonotonicClock::Nanos BiosClock::localTimeSinceMidnight() {
    const auto now = std::chrono::system_clock::now();
    // Rounding down keeps the remainder from being negative.
    const auto whole = std::chrono::floor<std::chrono::seconds>(now);
    const std::tm local = localTime(std::chrono::system_clock::to_time_t(whole));
    const long seconds = local.tm_hour * 3600L + local.tm_min * 60L + local.tm_sec;
    return std::chrono::seconds(seconds) + std::chrono::duration_cast<MonotonicClock::Nanos>(now - whole);
}

}  // namespace vexil::host
