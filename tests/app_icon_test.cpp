// The program's icon: the font's V as the build has it, scaled by a whole
// factor and centred on a black square with rounded corners.
#include <gtest/gtest.h>

#include <algorithm>

#include "host/pictures/app_icon.h"
#include "host/pictures/wide_palette.h"
#include "picture/palette_table.h"
#include "text/font.h"

namespace {

using vexil::Font;

// The expected picture is rebuilt from the font and the palette, then compared with the drawn
// icon. The ink's box in the font cell and the glyph's box in the icon come first, since their
// ratio gives the scale that pairs the pixels.
TEST(AppIcon, IsTheFontsVScaledByAWholeFactorAndCentred) {
    const int cell = vexil::Charset::position('v');
    // These start outside the cell, so the first inked pixel sets all four bounds; without ink
    // inkBottom stays -1 and the assertion below stops the test.
    int inkTop = Font::kCellHeight, inkLeft = Font::kCellWidth, inkBottom = -1, inkRight = -1;
    for (int r = 0; r < Font::kCellHeight; ++r) {
        for (int c = 0; c < Font::kCellWidth; ++c) {
            if (Font::pixel(cell, r, c) == 0) continue;
            inkTop = std::min(inkTop, r), inkBottom = std::max(inkBottom, r);
            inkLeft = std::min(inkLeft, c), inkRight = std::max(inkRight, c);
        }
    }
    ASSERT_GE(inkBottom, 0) << "the V has ink";
    const vexil::PaletteTable palette;
    for (const int size : vexil::host::kAppIconSizes) {
        SCOPED_TRACE(size);
        const auto icon = vexil::host::drawAppIcon(size);
        ASSERT_EQ(icon.size(), static_cast<std::size_t>(size) * size * 4);
        const auto at = [&](int x, int y) { return &icon[(static_cast<std::size_t>(y) * size + x) * 4]; };
        EXPECT_LT(at(0, 0)[3], 128) << "a rounded corner";
        EXPECT_LT(at(size - 1, size - 1)[3], 128);
        EXPECT_EQ(at(size / 2, 0)[3], 255) << "the square's edge";
        // Where the glyph stands: the box of pixels that are not black.
        int top = size, left = size, bottom = -1, right = -1;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const std::uint8_t* p = at(x, y);
                if (p[0] + p[1] + p[2] == 0) continue;
                top = std::min(top, y), bottom = std::max(bottom, y);
                left = std::min(left, x), right = std::max(right, x);
            }
        }
        const int width = right - left + 1, height = bottom - top + 1;
        const int inkWidth = inkRight - inkLeft + 1, inkHeight = inkBottom - inkTop + 1;
        // Ink 7 wide drawn 21 wide leaves no remainder and gives scale 3.
        ASSERT_EQ(width % inkWidth, 0) << width;
        const int scale = width / inkWidth;
        ASSERT_EQ(height, inkHeight * scale);
        // An odd remainder cannot be split evenly: 48 - 35 = 13 leaves margins of 6 and 7, hence
        // the tolerance of one.
        EXPECT_LE(std::abs(left - (size - 1 - right)), 1) << "centred across";
        EXPECT_LE(std::abs(top - (size - 1 - bottom)), 1) << "centred down";
        EXPECT_GE(scale, size / 16) << "as large as the margin allows";
        int wrong = 0;
        for (int y = top; y <= bottom; ++y) {
            for (int x = left; x <= right; ++x) {
                // Integer division takes a scale x scale block back to one font pixel: at scale 3,
                // offsets 0 to 2 give column 0.
                const std::uint8_t v = Font::pixel(cell, inkTop + (y - top) / scale, inkLeft + (x - left) / scale);
                for (int c = 0; c < 3; ++c) {
                    // Ink value v takes palette entry 64 + v, so v = 5 reads components 207 to
                    // 209; 0 is background and stays black without a lookup.
                    const std::uint8_t want =
                        v == 0 ? 0 : vexil::host::widenComponent(palette.entries()[(64u + v) * 3 + c]);
                    wrong += at(x, y)[c] != want;
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

}  // namespace
