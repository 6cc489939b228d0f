#include "host/desktop/retrace_grid.h"

#include "host/virtual_machine.h"

namespace vexil::host {

namespace {
constexpr unsigned __int128 kNanosPerSecond = 1'000'000'000;
}

RetraceGrid::Nanos RetraceGrid::boundaryOffset(std::uint64_t k) {
    const unsigned __int128 ns = static_cast<unsigned __int128>(k) * kRefreshNumerator * kNanosPerSecond / kRefreshDenominator;
    return Nanos(static_cast<Nanos::rep>(ns));
}

std::uint64_t RetraceGrid::boundaryAtOrBefore(Nanos offset) {
    if (offset.count() <= 0) return 0;
    const unsigned __int128 ns = static_cast<unsigned __int128>(offset.count());
    std::uint64_t k = static_cast<std::uint64_t>(ns * kRefreshDenominator / (kRefreshNumerator * kNanosPerSecond));
    // boundaryOffset rounds down, so the boundary just above may already lie at offset.
    if (boundaryOffset(k + 1) <= offset) ++k;
    return k;
}

std::uint64_t RetraceGrid::waitNextBoundary() {
    const std::uint64_t next = boundaryAtOrBefore(clock_.now() - origin_) + 1;
    clock_.sleepUntil(origin_ + boundaryOffset(next));
    return next;
}

}  // namespace vexil::host
