#pragma once
// The BIOS time-of-day count: timer ticks of 1,193,182 / 65,536 Hz since local
// midnight, back to 0 when a day's 1,573,040 ticks are full. Every machine
// counts from a plain time since midnight; how that time moves (the monotonic
// clock, the page's frames, virtual refreshes) is the machine's own.
#include <chrono>
#include <cstdint>

namespace vexil::host {

inline constexpr std::uint64_t kBiosTicksPerDay = 0x1800B0;

// Whole ticks since midnight, not yet wrapped at the day's end.
std::uint64_t biosTicksSince(std::chrono::nanoseconds sinceMidnight);

// What interrupt 1Ah gives: the low 16 bits of the day's count.
constexpr std::uint16_t biosTickWord(std::uint64_t ticks) {
    return static_cast<std::uint16_t>((ticks % kBiosTicksPerDay) & 0xFFFF);
}

inline std::uint16_t biosTickCount(std::chrono::nanoseconds sinceMidnight) {
    return biosTickWord(biosTicksSince(sinceMidnight));
}

}  // namespace vexil::host
