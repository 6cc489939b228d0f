/*
 * Draws the icon as RGBA bytes in two passes over one buffer that starts as zeros. The first sets
 * alpha alone, giving a black square with smooth rounded corners. The second enlarges the glyph
 * for 'v' by a whole factor, centres its ink and writes colour alone, so the alpha of the first
 * pass stands.
 */
#include "host/pictures/app_icon.h"

#include <algorithm>

#include "host/pictures/wide_palette.h"
#include "picture/palette_table.h"
#include "text/font.h"
#include "text/glyph_placement.h"

namespace vexil::host {

namespace {

// How much of the pixel (x, y) lies inside the square with corners rounded
// to `radius`, in 1/16ths, sampled on a 4 x 4 grid.
int coverage(int x, int y, int size, int radius) {
    int inside = 0;
    for (int sy = 0; sy < 4; ++sy) {
        for (int sx = 0; sx < 4; ++sx) {
            const double px = x + (sx + 0.5) / 4;
            const double py = y + (sy + 0.5) / 4;
            // (cx, cy) is the point nearest the sample in the square inset by the radius, and a
            // sample counts when it lies within the radius of that point. With size 64 and radius
            // 8, pixel (0, 32) has all 16 samples inside and the corner pixel (0, 0) has none.
            const double cx = std::clamp(px, static_cast<double>(radius), static_cast<double>(size - radius));
            const double cy = std::clamp(py, static_cast<double>(radius), static_cast<double>(size - radius));
            inside += (px - cx) * (px - cx) + (py - cy) * (py - cy) <= static_cast<double>(radius) * radius;
        }
    }
    return inside;
}

}  // namespace

std::vector<std::uint8_t> drawAppIcon(int size) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * size * 4, 0);
    const int radius = size / 8;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const int covered = coverage(x, y, size, radius);
            // Multiplying before dividing keeps the steps: 16 samples give 255 and 8 give 127.
            rgba[(static_cast<std::size_t>(y) * size + x) * 4 + 3] = static_cast<std::uint8_t>(covered * 255 / 16);
        }
    }

    // The V's ink box is the placement table's, which the build holds the
    // grid to.
    const int cell = Charset::position('v');
    const GlyphPlacement& ink = kGlyphPlacement[static_cast<std::size_t>(cell)];
    if (ink.inkLeft < 0) return rgba;  // a blank cell leaves the black square
    // Both edges belong to the ink, hence the 1: columns 3 to 9 are 7 wide.
    const int inkWidth = ink.inkRight - ink.inkLeft + 1;
    const int inkHeight = ink.inkBottom - ink.inkTop + 1;
    const int margin = size / 16;
    // A whole factor makes each font pixel an equal square block. With size 64 the margin is 4,
    // and ink 14 pixels on its longer side gets 56 / 14 = 4.
    const int scale = std::max(1, (size - 2 * margin) / std::max(inkWidth, inkHeight));
    const int left = (size - inkWidth * scale) / 2;
    const int top = (size - inkHeight * scale) / 2;
    const PaletteTable palette;
    for (int r = 0; r < inkHeight; ++r) {
        for (int c = 0; c < inkWidth; ++c) {
            const std::uint8_t v = Font::pixel(cell, ink.inkTop + r, ink.inkLeft + c);
            if (v == 0) continue;
            // Value 0 is background and was skipped above. A value of 3 picks register 67, whose
            // components are entries 201 to 203.
            const std::size_t reg = 64u + v;
            for (int dy = 0; dy < scale; ++dy) {
                for (int dx = 0; dx < scale; ++dx) {
                    const int x = left + c * scale + dx;
                    const int y = top + r * scale + dy;
                    // As the scale is never below 1, the glyph can be larger than a very small
                    // icon, which makes left or top negative; what hangs over is cut off here.
                    if (x < 0 || y < 0 || x >= size || y >= size) continue;
                    std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * size + x) * 4];
                    for (int k = 0; k < 3; ++k) p[k] = widenComponent(palette.entries()[reg * 3 + k]);
                }
            }
        }
    }
    return rgba;
}

}  // namespace vexil::host
