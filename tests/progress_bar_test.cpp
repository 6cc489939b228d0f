// The progress line of a recording.
#include <gtest/gtest.h>

#include "host/recording/progress_bar.h"

namespace {

using vexil::host::ProgressBar;

TEST(ProgressBar, TellsFramesSpeedAndTimeLeft) {
    struct Case {
        std::uint64_t done, expected;
        double multiple, secondsLeft;
        const char* line;
    };
    const Case cases[] = {
        {0, 4853, 0.0, 0.0, "recording [..............................]   0%  0/4853 frames  0.0x real time  0:00 left"},
        {2427, 4853, 5.74, 65.4, "recording [###############...............]  50%  2427/4853 frames  5.7x real time  1:05 left"},
        {4853, 4853, 6.0, 0.0, "recording [##############################] 100%  4853/4853 frames  6.0x real time  0:00 left"},
        // A script that runs longer than it seemed: the bar stays full.
        {5000, 4853, 6.0, 0.0, "recording [##############################] 100%  5000/5000 frames  6.0x real time  0:00 left"},
    };
    for (const Case& c : cases) EXPECT_EQ(ProgressBar::line(c.done, c.expected, c.multiple, c.secondsLeft), c.line);
}

}  // namespace
