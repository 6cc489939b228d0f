#pragma once
// The PC's clocks as exact fractions: mode 13h's refresh and the timer's
// tick. Both machines, the music and the recorder count time in these, so a
// refresh, a tick and a sample frame line up the same way everywhere.
#include <cstdint>
#include <numeric>

namespace vexil {

// 25,175,000 / (800 x 449) Hz: the 25.175 MHz dot clock over 800 x 449
// pixel clocks a frame, about 70.086 Hz. Refresh R ends at
// R x kRefreshNumerator / kRefreshDenominator seconds.
inline constexpr std::uint64_t kRefreshNumerator = 800 * 449;
inline constexpr std::uint64_t kRefreshDenominator = 25'175'000;
inline constexpr double kRefreshSeconds =
    static_cast<double>(kRefreshNumerator) / static_cast<double>(kRefreshDenominator);

// The PC timer: its 1,193,182 Hz input divided by 65,536, about 18.2 ticks a
// second.
inline constexpr std::uint64_t kPitHz = 1'193'182;
inline constexpr std::uint64_t kPitDivisor = 65'536;

// floor(value x num / den) without an intermediate wider than 64 bits: exact
// whenever the result fits and num x den, in lowest terms, fits too.
constexpr std::uint64_t mulDivFloor(std::uint64_t value, std::uint64_t num, std::uint64_t den) {
    const std::uint64_t common = std::gcd(num, den);
    num /= common;
    den /= common;
    return value / den * num + value % den * num / den;
}

// Whole timer ticks that have passed by the end of refresh R.
constexpr std::uint64_t ticksAtRefresh(std::uint64_t refresh) {
    return mulDivFloor(refresh, kRefreshNumerator * kPitHz, kRefreshDenominator * kPitDivisor);
}

// The sample frame that ends refresh R at a rate (up to 2 MHz).
constexpr std::uint64_t framesAtRefresh(std::uint64_t refresh, unsigned sampleRate) {
    return mulDivFloor(refresh, kRefreshNumerator * sampleRate, kRefreshDenominator);
}

}  // namespace vexil
