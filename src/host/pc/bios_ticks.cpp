#include "host/pc/bios_ticks.h"

#include "machine/pc_timing.h"

namespace vexil::host {

std::uint64_t biosTicksSince(std::chrono::nanoseconds sinceMidnight) {
    if (sinceMidnight.count() < 0) sinceMidnight = {};
    // 128 bits: a day of nanoseconds times the PIT's rate overflows 64.
    const unsigned __int128 ticks = static_cast<unsigned __int128>(sinceMidnight.count()) * kPitHz /
                                    (static_cast<unsigned __int128>(kPitDivisor) * 1'000'000'000u);
    return static_cast<std::uint64_t>(ticks);
}

}  // namespace vexil::host
