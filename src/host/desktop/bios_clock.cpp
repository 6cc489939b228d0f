/*
 * Turns wall-clock time into the BIOS tick count: localTimeSinceMidnight() supplies the starting
 * offset, biosTickCount() the conversion.
 */
#include "host/desktop/bios_clock.h"

#include <ctime>

#include "host/system/local_time.h"
#include "machine/pc_timing.h"

namespace vexil::host {

std::uint16_t biosTickCount(MonotonicClock::Nanos sinceMidnight) {
    if (sinceMidnight.count() < 0) sinceMidnight = {};
    // A day's nanoseconds times the timer rate overflow 64 bits after about four hours. Noon gives
    // tick 786,521, whose low 16 bits are 89.
    const unsigned __int128 ticks = static_cast<unsigned __int128>(sinceMidnight.count()) * kPitHz /
                                    (static_cast<unsigned __int128>(kPitDivisor) * 1'000'000'000u);
    return static_cast<std::uint16_t>(static_cast<std::uint64_t>(ticks % kBiosTicksPerDay) & 0xFFFF);
}

MonotonicClock::Nanos BiosClock::localTimeSinceMidnight() {
    const auto now = std::chrono::system_clock::now();
    const auto whole = std::chrono::floor<std::chrono::seconds>(now);
    const std::tm local = localTime(std::chrono::system_clock::to_time_t(whole));
    const long seconds = local.tm_hour * 3600L + local.tm_min * 60L + local.tm_sec;
    // The broken-down time has whole seconds only; the fraction is added back.
    return std::chrono::seconds(seconds) + std::chrono::duration_cast<MonotonicClock::Nanos>(now - whole);
}

}  // namespace vexil::host
