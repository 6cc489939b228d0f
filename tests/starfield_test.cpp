// The starfield: where new stars come from, how they project, when they leave.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "effects/starfield.h"

namespace {

using vexil::FrameBuffer;
using vexil::Starfield;
using vexil::StarPositionTable;

// Writes a slot directly, without spawn and its table indices. Values outside 16 bits would be
// wrapped by the casts.
void place(Starfield& s, int slot, int x, int y, int z) {
    s.x[slot] = static_cast<std::int16_t>(x);
    s.y[slot] = static_cast<std::int16_t>(y);
    s.z[slot] = static_cast<std::int16_t>(z);
}

std::size_t litPixels(const FrameBuffer& f) {
    return static_cast<std::size_t>(std::count_if(f.pixels.begin(), f.pixels.end(), [](auto p) { return p != 0; }));
}

std::uint8_t pixelAt(const FrameBuffer& f, int column, int row) { return f.pixels[row * 320 + column]; }

TEST(Starfield, TheFirstStarLeavesAtOnceAndTheSecondTakesItsSlot) {
    Starfield s;
    auto frame = std::make_unique<FrameBuffer>();
    // A new field's indices are 30 and 230, whose table entries are 139 and 203.
    s.spawn();
    EXPECT_EQ(s.x[0], 139 * 8);
    EXPECT_EQ(s.y[0], 203 * 8);
    EXPECT_EQ(s.z[0], 4096);
    s.render(*frame);  // row 201: removed unseen
    EXPECT_EQ(s.z[0], 0);
    EXPECT_EQ(litPixels(*frame), 0u);

    s.spawn();
    EXPECT_EQ(s.x[0], 156 * 8);
    EXPECT_EQ(s.y[0], 164 * 8);
    s.render(*frame);
    // 1248 * 256 / 4096 = 78 right of column 160, and 1312 gives 82 below row 100. The colour is
    // 112 - 4096 / 128 = 80.
    EXPECT_EQ(pixelAt(*frame, 238, 182), 80);  // black far away
    EXPECT_EQ(litPixels(*frame), 1u);
    EXPECT_EQ(s.z[0], 4096 - 40);
    // The star lands on the same pixel again, and render leaves nonzero pixels alone, so the old
    // 80 has to go first. At z 4056 the depth term is cut to 31, hence 81.
    frame->clear();
    s.render(*frame);
    EXPECT_EQ(pixelAt(*frame, 238, 182), 81);
    EXPECT_EQ(litPixels(*frame), 1u);
}

TEST(Starfield, SpawnSearchesOnlyTheFirst150Slots) {
    Starfield s;
    for (int i = 0; i < 150; ++i) s.z[i] = 4096;
    const Starfield before = s;
    s.spawn();
    EXPECT_EQ(s.x, before.x);
    EXPECT_EQ(s.y, before.y);
    EXPECT_EQ(s.z, before.z);
    EXPECT_EQ(s.starIndexX, before.starIndexX);
    EXPECT_EQ(s.starIndexY, before.starIndexY);

    s.z[149] = 0;
    s.spawn();
    EXPECT_EQ(s.z[149], 4096);
    // The spawn that found no free slot left the indices alone, so this star still takes entry 30.
    EXPECT_EQ(s.x[149], StarPositionTable[30] * 8);
    EXPECT_EQ(s.z[150], 0);
}

TEST(Starfield, IndicesStepWrapAndShiftThePairingOnAYWrap) {
    struct Case {
        std::uint16_t x, y, nextX, nextY;
    };
    // Each index steps by 2 and wraps at 400. From 198, 398 the y index wraps to 0 while x goes to
    // 200 and then 202; from 396, 398 x reaches 398 and the extra step brings it to 0.
    const Case cases[] = {
        {30, 230, 32, 232},  // the first star
        {198, 398, 202, 0},  // the y wrap takes the x index one step further
        {202, 0, 204, 2},
        {396, 398, 0, 0},    // that extra step wraps the x index too
        {398, 100, 0, 102},
    };
    for (const Case& c : cases) {
        Starfield s;
        s.starIndexX = c.x;
        s.starIndexY = c.y;
        s.spawn();
        EXPECT_EQ(s.x[0], StarPositionTable[c.x] * 8) << c.x << "," << c.y;
        EXPECT_EQ(s.y[0], StarPositionTable[c.y] * 8) << c.x << "," << c.y;
        EXPECT_EQ(s.starIndexX, c.nextX) << c.x << "," << c.y;
        EXPECT_EQ(s.starIndexY, c.nextY) << c.x << "," << c.y;
    }
}

TEST(Starfield, ProjectionTruncatesTowardZeroAndRemovesStarsOffTheEdges) {
    constexpr int kRemoved = -1;
    struct Case {
        int x, y, z;
        int offset;  // where it is drawn, or kRemoved
        int colour;
    };
    // A coordinate is multiplied by 256, divided by z and cut toward zero, then added to column
    // 160 or row 100; columns 1..319 and rows 1..199 are drawn. For y 128 the product is 32768,
    // one more than a signed word holds. The last two colours are 112 - 136 / 128 = 111 and 112 -
    // 0.
    const Case cases[] = {
        {0, -203 * 8, 4096, kRemoved, 0},              // -101.5 -> -101: row -1
        {0, -199 * 8, 4096, 1 * 320 + 160, 80},        // -99.5 -> -99: row 1, not row 0
        {-2552, 0, 4096, 100 * 320 + 1, 80},           // -159.5 -> -159: column 1
        {0, -1600, 4096, kRemoved, 0},                 // row 0
        {0, 1600, 4096, kRemoved, 0},                  // row 200
        {-2560, 0, 4096, kRemoved, 0},                 // column 0
        {2560, 0, 4096, kRemoved, 0},                  // column 320
        {2544, 1584, 4096, 63999, 80},                 // row 199, column 319
        {-2544, -1584, 4096, 321, 80},                 // row 1, column 1
        {0, 128, 4096, 108 * 320 + 160, 80},           // the product needs 32 bits
        {0, 32767, 3, kRemoved, 0},                    // far out, however far
        {-32768, 0, 3, kRemoved, 0},
        {0, 0, 136, 100 * 320 + 160, 111},
        {0, 0, 96, 100 * 320 + 160, 112},
    };
    for (const Case& c : cases) {
        Starfield s;
        auto frame = std::make_unique<FrameBuffer>();
        place(s, 7, c.x, c.y, c.z);
        s.render(*frame);
        const auto where = ::testing::Message() << "x " << c.x << " y " << c.y << " z " << c.z;
        if (c.offset == kRemoved) {
            EXPECT_EQ(s.z[7], 0) << where;
            EXPECT_EQ(litPixels(*frame), 0u) << where;
        } else {
            EXPECT_EQ(frame->pixels[c.offset], c.colour) << where;
            EXPECT_EQ(litPixels(*frame), 1u) << where;
            EXPECT_EQ(s.z[7], std::max(c.z - 40, 0)) << where;
        }
    }
}

TEST(Starfield, StarsPassBehindDrawnPixelsAndTheLowestSlotWins) {
    Starfield s;
    auto frame = std::make_unique<FrameBuffer>();
    frame->pixels[100 * 320 + 160] = 70;  // a stroke of the text
    place(s, 3, 0, 0, 1000);
    s.render(*frame);
    EXPECT_EQ(frame->pixels[100 * 320 + 160], 70);
    EXPECT_EQ(s.z[3], 960);  // still live, still approaching

    frame->clear();
    place(s, 0, 0, 0, 4096);  // far: black
    place(s, 1, 0, 0, 200);   // near: light
    // Slot 0 draws first; slot 1, which would be 112 - 200 / 128 = 111, then finds the pixel
    // taken, though it is nearer.
    s.render(*frame);
    EXPECT_EQ(frame->pixels[100 * 320 + 160], 80);
}

TEST(Starfield, AgeingEmptiesAtTwoOrLessAndStandsStillWhileFrozen) {
    Starfield s;
    auto frame = std::make_unique<FrameBuffer>();
    place(s, 0, 0, 0, 42);
    place(s, 1, 0, 0, 43);
    s.render(*frame);
    // 42 - 40 leaves 2, which empties the slot; 43 leaves 3, the smallest depth that stays live.
    EXPECT_EQ(s.z[0], 0);
    EXPECT_EQ(s.z[1], 3);
    EXPECT_EQ(s.z[2], 0);  // empty slots stay empty

    Starfield frozen;
    frozen.freeze();
    place(frozen, 0, 0, 0, 2000);
    place(frozen, 1, 0, 1600, 4096);  // row 200
    // The second pass shows that depth stands still; clearing in between makes it draw the pixel
    // anew.
    for (int i = 0; i < 2; ++i) {
        frame->clear();
        frozen.render(*frame);
        EXPECT_EQ(frozen.z[0], 2000);
        EXPECT_EQ(frame->pixels[100 * 320 + 160], 112 - 2000 / 128);
        EXPECT_EQ(frozen.z[1], 0);  // off screen is emptied all the same
    }
}

TEST(Starfield, DriftSwaysEverySlotOnTheWaveAndCreepsOverACycle) {
    Starfield s;
    place(s, 0, 100, 100, 4096);
    // The wave is read before the phases step: y at phase 0 gives -7, x at phase 128 gives 8.
    s.drift();
    EXPECT_EQ(s.y[0], 100 - 7);
    EXPECT_EQ(s.x[0], 100 + 8);
    EXPECT_EQ(s.y[299], -7);  // empty slots drift too
    EXPECT_EQ(s.x[299], 8);
    EXPECT_EQ(s.driftPhaseY, 1);
    EXPECT_EQ(s.driftPhaseX, 129);

    Starfield cycle;
    for (int i = 0; i < 255; ++i) cycle.drift();
    EXPECT_EQ(cycle.driftPhaseY, 0);  // 254 goes back to 0: a cycle of 255
    EXPECT_EQ(cycle.driftPhaseX, 128);
    // Both axes pass through the same 255 phases from different starts, so their sums agree. The
    // wave does not cancel out: each cycle shifts a slot by 131.
    EXPECT_EQ(cycle.y[0], 131);
    EXPECT_EQ(cycle.x[0], 131);
}

TEST(Starfield, FallMovesEverySlotDownAndCoordinatesWrapAsWords) {
    Starfield s;
    place(s, 0, 0, 32760, 0);
    s.fall();
    // 32785 does not fit a signed word and becomes -32751. The slot has z 0, so empty slots fall
    // too.
    EXPECT_EQ(s.y[0], 32760 + 25 - 65536);
    EXPECT_EQ(s.y[299], 25);
    place(s, 1, 0, -32768, 0);
    s.driftPhaseY = 0;  // offset -7
    s.drift();
    // -32775 wraps the other way, to 32761.
    EXPECT_EQ(s.y[1], -32768 - 7 + 65536);
}

}  // namespace
