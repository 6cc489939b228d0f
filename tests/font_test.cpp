// The generated font strip against the rules of its layout: value range,
// blank row 0 and column 13, the ball ornament at each glyph's place, the
// star, the blank cells and each glyph's ink bounds.
#include <gtest/gtest.h>

#include "text/font.h"
#include "text/glyph_placement.h"

namespace {

using namespace vexil;

TEST(Font, StripHoldsOnlyTransparentAndValuesTwoToFifteen) {
    for (std::size_t i = 0; i < FontStrip.size(); ++i) {
        const int v = FontStrip[i];
        ASSERT_TRUE(v == 0 || (v >= 2 && v <= 15)) << "strip byte " << i << " holds " << v;
    }
    // Column 0 and the columns past the last cell are blank in every row.
    for (int row = 0; row < 15; ++row) {
        for (int column = 0; column < 600; ++column) {
            const std::size_t o = static_cast<std::size_t>(600 * row + column);
            if (o < FontStrip.size() && (column == 0 || column > 546)) {
                EXPECT_EQ(FontStrip[o], 0) << row << "," << column;
            }
        }
    }
}

TEST(Font, EveryCellKeepsItsLayout) {
    for (int k = 0; k < Font::kCells; ++k) {
        SCOPED_TRACE("cell " + std::to_string(k));
        const GlyphPlacement& p = kGlyphPlacement[static_cast<std::size_t>(k)];
        int left = 99, right = -1, top = 99, bottom = -1;
        for (int r = 0; r < Font::kCellHeight; ++r) {
            for (int c = 0; c < Font::kCellWidth; ++c) {
                const int v = Font::pixel(k, r, c);
                if (v == 0) continue;
                left = std::min(left, c);
                right = std::max(right, c);
                top = std::min(top, r);
                bottom = std::max(bottom, r);
                if (k == kStarCell) {
                    EXPECT_TRUE(v >= 8 && v <= 13) << "the star is grey 8..13 at " << r << "," << c;
                }
            }
        }
        if (p.inkLeft < 0) {
            EXPECT_EQ(right, -1) << "a blank cell draws nothing";
            continue;
        }
        EXPECT_GE(top, 1) << "row 0 stays blank";
        EXPECT_LE(right, k == Charset::position('u') ? 13 : 12) << "column 13 is the gap to the next cell";
        EXPECT_EQ(left, p.inkLeft);
        EXPECT_EQ(right, p.inkRight);
        EXPECT_EQ(top, p.inkTop);
        EXPECT_EQ(bottom, p.inkBottom);
        if (p.ballColumn < 0) continue;
        // The ball sprite's pixels, cut at column 13 and below row 14.
        for (int i = 0; i < 5; ++i) {
            for (int j = 0; j < 5; ++j) {
                const int s = kBallSprite[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
                const int r = p.ballRow + i;
                const int c = p.ballColumn + j;
                if (s == 0 || r > 14 || c > 12) continue;
                const int v = Font::pixel(k, r, c);
                if (p.ballBehindStrokes && v >= 9) continue;
                EXPECT_EQ(v, s) << "ball pixel at row " << r << ", column " << c;
            }
        }
    }
}

TEST(Font, CharsetFindsCellsAndSendsEverythingElseToTheBlankCell) {
    EXPECT_EQ(Charset::position('a'), 0);
    EXPECT_EQ(Charset::position('z'), 25);
    EXPECT_EQ(Charset::position('1'), 26);
    EXPECT_EQ(Charset::position('0'), 35);
    EXPECT_EQ(Charset::position('.'), 36);
    EXPECT_EQ(Charset::position(' '), 37);
    for (const int b : {0, int{'?'}, int{'A'}, int{'Q'}, 1, 255, 128}) EXPECT_EQ(Charset::position(static_cast<std::uint8_t>(b)), 38) << b;
    // Cell 38 reaches past the stored strip in its last row and is blank there too.
    for (int c = 0; c < 14; ++c) EXPECT_EQ(Font::pixel(38, 14, c), 0);
}

}  // namespace
