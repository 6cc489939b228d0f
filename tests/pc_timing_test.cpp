// The PC's clocks in whole numbers: the 64-bit scaling must give what exact
// 128-bit arithmetic gives, also far beyond any run's length.
#include <gtest/gtest.h>

#include <cstdint>

#include "machine/pc_timing.h"

namespace {

using vexil::framesAtRefresh;
using vexil::kPitDivisor;
using vexil::kPitHz;
using vexil::kRefreshDenominator;
using vexil::kRefreshNumerator;
using vexil::ticksAtRefresh;

std::uint64_t exactly(std::uint64_t value, unsigned __int128 num, unsigned __int128 den) {
    return static_cast<std::uint64_t>(static_cast<unsigned __int128>(value) * num / den);
}

TEST(PcTiming, RefreshesScaleToTicksAndFramesExactly) {
    const std::uint64_t refreshes[] = {0, 1, 2, 69, 70, 71, 4205, 8411, 1'000'003, 0xFFFFFFFFull, 1ull << 40};
    for (const std::uint64_t r : refreshes) {
        EXPECT_EQ(ticksAtRefresh(r), exactly(r, static_cast<unsigned __int128>(kRefreshNumerator) * kPitHz,
                                             static_cast<unsigned __int128>(kRefreshDenominator) * kPitDivisor))
            << "refresh " << r;
        for (const unsigned rate : {8'000u, 44'100u, 48'000u, 49'716u, 192'000u}) {
            EXPECT_EQ(framesAtRefresh(r, rate), exactly(r, static_cast<unsigned __int128>(kRefreshNumerator) * rate,
                                                        kRefreshDenominator))
                << "refresh " << r << " at " << rate << " Hz";
        }
    }
}

TEST(PcTiming, ASecondOfRefreshesHoldsItsTicksAndFrames) {
    // 70 refreshes are 0.9988 s: 18 whole ticks, 47,940 whole frames at 48 kHz.
    EXPECT_EQ(ticksAtRefresh(70), 18u);
    EXPECT_EQ(framesAtRefresh(70, 48'000), 47'940u);
    EXPECT_NEAR(vexil::kRefreshSeconds * 70.086, 1.0, 1e-4);
}

}  // namespace
