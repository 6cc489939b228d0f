#include "host/desktop/bios_clock.h"

#include <ctime>

#include "machine/pc_timing.h"

namespace vexil::host {

std::uint16_t biosTickCount(MonotonicClock::Nanos sinceMidnight) {
    if (sinceMidnight.count() < 0) sinceMidnight = {};
    const unsigned __int128 ticks = static_cast<unsigned __int128>(sinceMidnight.count()) * kPitHz /
                                    (static_cast<unsigned __int128>(kPitDivisor) * 1'000'000'000u);
    return static_cast<std::uint16_t>(static_cast<std::uint64_t>(ticks % kBiosTicksPerDay) & 0xFFFF);
}

MonotonicClock::Nanos BiosClock::localTimeSinceMidnight() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm local{};
    localtime_r(&ts.tv_sec, &local);
    const long seconds = local.tm_hour * 3600L + local.tm_min * 60L + local.tm_sec;
    return std::chrono::seconds(seconds) + MonotonicClock::Nanos(ts.tv_nsec);
}

}  // namespace vexil::host
