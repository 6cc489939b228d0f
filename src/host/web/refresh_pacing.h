#pragma once
// The web page's refresh grid. Refresh R ends R x 800 x 449 / 25,175,000 s
// after the grid was laid; the page's clock is its animation frames' time in
// milliseconds from then. The intro's retrace wait returns at once for a
// refresh that has already ended by the latest frame (a 60 Hz display gives
// one frame for every 7/6 of a refresh, so some frames run two), and
// otherwise sleeps until the first frame at or after the refresh's end.
// Further behind than kMaxCatchUp (a hidden tab, a stall), it waits for the
// next boundary instead, as the desktop does, and the refreshes passed over
// are dropped.
#include <cstdint>

#include "machine/pc_timing.h"

namespace vexil::web {

inline constexpr std::uint32_t kMaxCatchUp = 6;

namespace pacing {
inline constexpr std::uint64_t kNanosPerMilli = 1'000'000;
inline constexpr std::uint64_t kNanosPerSecond = 1'000'000'000;

constexpr std::uint64_t nanosOf(double millis) {
    return millis > 0 ? static_cast<std::uint64_t>(millis * kNanosPerMilli) : 0;
}
}  // namespace pacing

// The last refresh that has ended by a time after the grid's origin.
constexpr std::uint32_t refreshAt(double millis) {
    const unsigned __int128 n = static_cast<unsigned __int128>(pacing::nanosOf(millis)) * kRefreshDenominator;
    return static_cast<std::uint32_t>(
        n / (static_cast<unsigned __int128>(kRefreshNumerator) * pacing::kNanosPerSecond));
}

// When refresh R ends, in milliseconds after the origin: the whole
// nanosecond at or after it, and one more, so that refreshAt() of that time
// is R whatever the rounding of a double.
constexpr double endOfRefresh(std::uint32_t refresh) {
    const unsigned __int128 n =
        static_cast<unsigned __int128>(refresh) * kRefreshNumerator * pacing::kNanosPerSecond;
    const auto nanos = static_cast<std::uint64_t>((n + kRefreshDenominator - 1) / kRefreshDenominator);
    return static_cast<double>(nanos + 1) / pacing::kNanosPerMilli;
}

// A retrace wait: the refresh whose end it returns at, the refreshes dropped
// so far, and whether it must sleep until endOfRefresh(refresh).
struct RetraceWait {
    std::uint32_t refresh = 0;
    std::uint32_t dropped = 0;
    bool sleeps = false;
};

// The wait after refresh `last`, with the latest animation frame at `now`.
constexpr RetraceWait nextRetrace(std::uint32_t last, std::uint32_t dropped, double now) {
    RetraceWait wait{last + 1, dropped, false};
    const std::uint32_t due = refreshAt(now);
    if (due > wait.refresh + kMaxCatchUp) {
        wait.dropped += due - wait.refresh + 1;  // wait.refresh .. due have all ended unseen
        wait.refresh = due + 1;
    }
    wait.sleeps = wait.refresh > due;
    return wait;
}

}  // namespace vexil::web
