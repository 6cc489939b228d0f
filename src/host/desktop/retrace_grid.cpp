/*
 * Converts between boundary numbers and times after the origin in whole numbers. Each boundary is
 * worked out afresh from its number, not by adding a period to the last one, so the rounding down
 * does not build up over a long run.
 */
#include "retrace_grid.h"

#include "machine/pc_timing.h"

namespace vexil::host {

namespace {
constexpr std::uint64_t kNanosPerSecond = 1'000'000'000;
}

RetraceGrid::Nanos RetraceGrid::boundaryOffset(std::uint64_t k) {
    return Nanos(static_cast<Nanos::rep>(mulDivFloor(k, kRefreshNumerator * kNanosPerSecond, kRefreshDenominator)));
}

std::uint64_t RetraceGrid::boundaryAtOrBefore(Nanos offset) {
    if (offset.count() <= 0) return 0;
    const auto ns = static_cast<std::uint64_t>(offset.count());
    std::uint64_t k = mulDivFloor(ns, kRefreshDenominator, kRefreshNumerator * kNanosPerSecond);
    // boundaryOffset rounds down, so the boundary just above may already lie at offset.
    if (boundaryOffset(k + 1) <= offset) ++k;
    return k;
}

std::uint64_t RetraceGrid::waitNextBoundary() {
    // The + 1 makes the wait strictly later: called exactly on boundary 5, it sleeps until 6.
    const std::uint64_t next = boundaryAtOrBefore(clock_.now() - origin_) + 1;
    clock_.sleepUntil(origin_ + boundaryOffset(next));
    return next;
}

}  // namespace vexil::host
