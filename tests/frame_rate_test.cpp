// Which refresh each picture of a slower video shows.
#include <gtest/gtest.h>

#include <cmath>

#include "host/pictures/frame_rate.h"
#include "machine/pc_timing.h"

namespace {

using vexil::host::FrameRate;
using vexil::host::picturesIn;
using vexil::host::picturesShowing;

TEST(FrameRate, EachPictureShowsTheRefreshStandingAtItsTime) {
    const double refreshSeconds = static_cast<double>(vexil::kRefreshNumerator) /
                                  static_cast<double>(vexil::kRefreshDenominator);
    for (const FrameRate rate : {FrameRate{60, 1}, FrameRate{60000, 1001}, FrameRate{30, 1}, FrameRate{35043, 500}}) {
        SCOPED_TRACE(std::to_string(rate.num) + "/" + std::to_string(rate.den));
        // Walking the refreshes in order, picture k turns up in the refresh
        // its presentation time k x den / num falls in.
        std::uint64_t picture = 0;
        int wrong = 0;
        for (std::uint64_t refresh = 0; refresh < 20000; ++refresh) {
            const std::uint64_t n = picturesShowing(rate, refresh);
            ASSERT_LE(n, 1u) << "refresh " << refresh;
            if (n == 0) continue;
            const double at = static_cast<double>(picture) * rate.den / rate.num;
            wrong += static_cast<std::uint64_t>(std::floor(at / refreshSeconds + 1e-9)) != refresh;
            ++picture;
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(picture, picturesIn(rate, 20000));
    }
}

TEST(FrameRate, PicturesCoverTheRun) {
    struct Case {
        FrameRate rate;
        std::uint64_t refreshes, pictures;
    };
    const Case cases[] = {
        {vexil::host::kRefreshRate, 560, 560},  // one picture a refresh
        {{60, 1}, 0, 0},
        {{60, 1}, 1, 1},
        // 560 refreshes last 7.9902 s: pictures at 0 .. 7.9833 s.
        {{60, 1}, 560, 480},
        {{60, 1}, 300, 257},    // 4.2804 s
        {{30, 1}, 560, 240},
        {{60000, 1001}, 560, 479},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(picturesIn(c.rate, c.refreshes), c.pictures) << c.rate.num << "/" << c.rate.den << " " << c.refreshes;
    }
}

}  // namespace
