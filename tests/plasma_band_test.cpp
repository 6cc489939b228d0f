// The plasma band: cell colours of the first frame, how the phases move, and
// the band sinking away in the closing frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "effects/plasma_band.h"

namespace {

using vexil::FrameBuffer;
using vexil::PlasmaBand;

constexpr std::uint8_t kUntouched = 0xEE;  // no band colour is above 63

std::unique_ptr<FrameBuffer> markedFrame() {
    auto f = std::make_unique<FrameBuffer>();
    f->pixels.fill(kUntouched);
    return f;
}

std::vector<int> rowCells(const FrameBuffer& f, int row, int count) {
    std::vector<int> cells;
    for (int c = 0; c < count; ++c) cells.push_back(f.pixels[row * 320 + c * 4]);
    return cells;
}

// The first row that the band wrote, or 200 when it wrote none; rows above it
// must be untouched and every row from it on filled with band colours whose
// cells are four equal pixels.
int firstBandRow(const FrameBuffer& f) {
    int first = 200;
    for (int row = 0; row < 200; ++row) {
        const auto* p = f.pixels.data() + row * 320;
        const bool untouched = std::all_of(p, p + 320, [](auto v) { return v == kUntouched; });
        if (first == 200 && !untouched) first = row;
        if (row < first) continue;
        for (int x = 0; x < 320; ++x) {
            EXPECT_LE(p[x], 63) << "row " << row << " x " << x;
            EXPECT_EQ(p[x], p[x & ~3]) << "row " << row << " x " << x;
        }
    }
    return first;
}

TEST(PlasmaBand, FirstFrame) {
    PlasmaBand band;
    auto frame = markedFrame();
    band.render(*frame);
    EXPECT_EQ(firstBandRow(*frame), 120);
    EXPECT_EQ(rowCells(*frame, 120, 16), (std::vector<int>{0, 0, 0, 0, 0, 0, 1, 2, 2, 3, 4, 5, 5, 6, 7, 9}));
    EXPECT_EQ(frame->pixels[120 * 320], 0);
    EXPECT_EQ(frame->pixels[121 * 320], 1);
    EXPECT_EQ(frame->pixels[122 * 320], 3);
    EXPECT_EQ(rowCells(*frame, 199, 6), (std::vector<int>{19, 19, 19, 19, 19, 20}));
}

TEST(PlasmaBand, PhasesMoveOncePerFrameAndRepeatAfter256) {
    PlasmaBand band;
    auto first = markedFrame();
    band.render(*first);
    EXPECT_EQ(band.columnPhase, (std::array<std::uint8_t, 4>{254, 1, 253, 4}));
    EXPECT_EQ(band.rowSeed, (std::array<std::uint8_t, 4>{255, 4, 254, 3}));

    auto frame = markedFrame();
    for (int i = 1; i < 256; ++i) {
        band.render(*frame);
        if (i == 1) {
            EXPECT_NE(frame->pixels, first->pixels);  // it does move
        }
    }
    EXPECT_EQ(band.columnPhase, (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
    band.render(*frame);  // frame 256
    EXPECT_EQ(frame->pixels, first->pixels);
}

TEST(PlasmaBand, TheSumWrapsBeforeTheShift) {
    PlasmaBand band;
    band.bandTop = 199 * 320;
    band.bandHeight = 1;
    band.columnPhase = {0, 250, 0, 0};  // the offset 250; W[250] = 0
    band.rowSeed = {51, 0, 0, 0};       // W[51] = 10
    auto frame = markedFrame();
    band.render(*frame);
    EXPECT_EQ(frame->pixels[199 * 320], 1);  // 260 mod 256 = 4, then >> 2
}

TEST(PlasmaBand, NothingAtAHeightOfZeroOrBelow) {
    for (const std::int16_t height : {0, -1, -32768}) {
        PlasmaBand band;
        band.bandHeight = height;
        band.columnPhase = {9, 8, 7, 6};
        auto frame = markedFrame();
        band.render(*frame);
        EXPECT_EQ(firstBandRow(*frame), 200) << height;
        EXPECT_EQ(band.columnPhase, (std::array<std::uint8_t, 4>{9, 8, 7, 6})) << height;
        EXPECT_EQ(band.rowSeed, (std::array<std::uint8_t, 4>{})) << height;
    }
}

// 80 closing frames, each lowerTop then render: the top edge sinks a row a
// frame, the last frame draws nothing, and the phases move in 79 of them.
TEST(PlasmaBand, TheClosingFramesSinkTheBandAway) {
    PlasmaBand band;
    for (int k = 1; k <= 80; ++k) {
        band.lowerTop();
        auto frame = markedFrame();
        band.render(*frame);
        ASSERT_EQ(firstBandRow(*frame), 120 + k) << "closing frame " << k;
        ASSERT_EQ(band.bandTop + 320 * band.bandHeight, 64000);
    }
    EXPECT_EQ(band.bandHeight, 0);
    EXPECT_EQ(band.columnPhase[1], 79);
}

// A shorter band is computed afresh from its new top: its first row starts
// the row waves at the seeds, and its first row wave steps by the new
// heights, so it is no scrolled copy of the full band.
TEST(PlasmaBand, AShorterBandStartsItsRowWavesAtItsOwnTop) {
    PlasmaBand full;
    auto fullFrame = markedFrame();
    full.render(*fullFrame);

    PlasmaBand lowered;
    lowered.lowerTop();
    auto frame = markedFrame();
    lowered.render(*frame);
    EXPECT_EQ(rowCells(*frame, 121, 16), rowCells(*fullFrame, 120, 16));
    EXPECT_EQ(frame->pixels[122 * 320], 0);  // step 10 + 79/4 = 29: W[29] = 3
    EXPECT_EQ(fullFrame->pixels[121 * 320], 1);  // step 30: W[30] = 4
}

// Above 127 rows the third column wave steps by 6 on the upper rows.
TEST(PlasmaBand, ATallBandStepsTheThirdColumnWaveFaster) {
    PlasmaBand band;
    band.bandTop = 0;
    band.bandHeight = 200;
    auto frame = markedFrame();
    band.render(*frame);
    EXPECT_EQ(firstBandRow(*frame), 0);
    EXPECT_EQ(frame->pixels[10 * 4], 5);  // W[40] + W[10] + W[60] + W[10] = 21; by 5 it would be 17
}

TEST(PlasmaBand, ATopThatDisagreesWithTheHeightStaysInsideTheFrame) {
    auto frame = markedFrame();
    PlasmaBand band;
    band.bandTop = 0;
    band.bandHeight = 300;
    band.render(*frame);
    EXPECT_EQ(firstBandRow(*frame), 0);

    PlasmaBand below;
    below.bandTop = 65000;
    below.bandHeight = 1;
    auto untouched = markedFrame();
    below.render(*untouched);
    EXPECT_EQ(firstBandRow(*untouched), 200);
}

}  // namespace
