// The web page's refresh grid on the animation-frame clock: which refresh has
// ended at a frame, when a refresh ends, and what a retrace wait does when
// the frames come late.
#include <gtest/gtest.h>

#include "refresh_pacing.h"

namespace {

using vexil::web::endOfRefresh;
using vexil::web::kMaxCatchUp;
using vexil::web::nextRetrace;
using vexil::web::refreshAt;

// 1000 x 800 x 449 / 25,175,000 ms.
constexpr double kPeriodMillis = 14.268123138033763;

TEST(WebRefreshPacing, TheGridRunsAt70Point086Hz) {
    EXPECT_EQ(refreshAt(0), 0u);
    EXPECT_EQ(refreshAt(kPeriodMillis - 0.001), 0u);
    EXPECT_EQ(refreshAt(kPeriodMillis + 0.001), 1u);
    EXPECT_EQ(refreshAt(1000.0), 70u);
    EXPECT_EQ(refreshAt(60'000.0), 4205u);          // 4205.16 refreshes a minute
    EXPECT_EQ(refreshAt(3'600'000.0), 252'310u);    // and never drifts: an hour
    EXPECT_EQ(refreshAt(-5.0), 0u);                  // a frame from before the grid
}

TEST(WebRefreshPacing, TheEndOfARefreshIsThatRefreshAndNotTheNext) {
    for (std::uint32_t r = 0; r < 300'000; r += 7) {
        ASSERT_EQ(refreshAt(endOfRefresh(r)), r) << r;
        ASSERT_LT(endOfRefresh(r) - r * kPeriodMillis, 0.00001) << r;
    }
}

TEST(WebRefreshPacing, ARetraceWaitSleepsOnlyForARefreshStillToCome) {
    struct Case {
        const char* what;
        std::uint32_t last;
        double now;
        std::uint32_t refresh, dropped;
        bool sleeps;
    };
    const Case cases[] = {
        {"the next refresh is still to come", 10, 10.5 * kPeriodMillis, 11, 0, true},
        {"it ended before this frame: run it now", 10, 11.5 * kPeriodMillis, 11, 0, false},
        {"a 60 Hz frame late by two refreshes", 10, 12.5 * kPeriodMillis, 11, 0, false},
        {"the most that is made up", 10, (11 + kMaxCatchUp + 0.5) * kPeriodMillis, 11, 0, false},
        {"a stall: on to the next boundary", 10, (12 + kMaxCatchUp + 0.5) * kPeriodMillis, 13 + kMaxCatchUp,
         kMaxCatchUp + 2, true},
        {"the first wait, before any frame", 0, 0, 1, 0, true},
    };
    for (const Case& c : cases) {
        const auto wait = nextRetrace(c.last, 0, c.now);
        EXPECT_EQ(wait.refresh, c.refresh) << c.what;
        EXPECT_EQ(wait.dropped, c.dropped) << c.what;
        EXPECT_EQ(wait.sleeps, c.sleeps) << c.what;
    }
}

TEST(WebRefreshPacing, SixtyHertzFramesRunEveryRefreshInTurn) {
    // Frames every 1/60 s: each wakes the intro for the refreshes that ended
    // by it, and none is left out or run twice.
    std::uint32_t last = 0;
    std::uint32_t dropped = 0;
    std::uint32_t run = 0;
    for (int frame = 1; frame <= 600; ++frame) {
        const double now = frame * 1000.0 / 60;
        for (;;) {
            const auto wait = nextRetrace(last, dropped, now);
            dropped = wait.dropped;
            if (wait.sleeps) break;
            last = wait.refresh;
            ++run;
        }
    }
    EXPECT_EQ(dropped, 0u);
    EXPECT_EQ(run, refreshAt(10'000.0));
    EXPECT_EQ(last, run);
}

}  // namespace
