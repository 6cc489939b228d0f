#pragma once
// The rules every glyph grid of data/font/ keeps, so that the 36 letters and
// digits stay one typeface written with one broad pen (docs/font.md): the
// layout of the strip, the cap height, the ball at its place, free of the
// strokes by a pixel or set inside one, and never filling a counter; an even
// weight; thick parts 4 or 5 pixels across and loose ends thinning to
// hairlines; the metal ramp rising from the stroke's edge to its core, with
// highlights only where a stroke is thick, and hairlines bright enough to
// read.
//
// A grid file holds one glyph: 15 lines of 14 characters, '.' for a
// transparent pixel and a hex digit 2..f for a value; lines that start with
// '#' and empty lines are comments. Every fault is reported as
// "FILE:LINE: what", LINE being the grid row's line in the file.
#include <array>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "text/font.h"

namespace vexil::fontrules {

struct Grid {
    std::array<std::array<std::uint8_t, Font::kCellWidth>, Font::kCellHeight> pixels{};
    // The file line of each grid row, for messages.
    std::array<int, Font::kCellHeight> lines{};
    std::string file;

    int at(int row, int column) const {
        if (row < 0 || row >= Font::kCellHeight || column < 0 || column >= Font::kCellWidth) return 0;
        return pixels[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    }
};

// The file names of the cells, in Charset order.
extern const std::array<const char*, Font::kCells> kGlyphFiles;

// Every letter and digit but the M and the W carries this many stroke
// pixels (greys 8..15), so no glyph looks bolder than its neighbours (a
// closed round letter with 4-pixel sides needs about 100); the widest two
// may carry up to kWideInkMost, the 1, one stem and a flag, as little as
// kNarrowInkLeast.
inline constexpr int kInkLeast = 58;
inline constexpr int kInkMost = 104;
inline constexpr int kWideInkMost = 120;
inline constexpr int kNarrowInkLeast = 44;

// The broad pen's thick parts: a letter's thickest stroke is at least this
// many pixels across and never more than kThickestMost.
inline constexpr int kThickestLeast = 4;
inline constexpr int kThickestMost = 5;

// Where strokes pass over the ball (the 8, the 1, the I, the K, the N, the X), at
// least this many of its 18 pixels still show, so it reads as the ball.
inline constexpr int kBallShowsLeast = 8;

// Reads one grid; a malformed one gives its faults and an empty grid.
Grid readGrid(std::istream& in, const std::string& file, std::vector<std::string>& faults);

// The faults of cell k's grid against the rules; none for a good glyph.
std::vector<std::string> checkGlyph(int cell, const Grid& grid);

// A stroke's width at one of its pixels: the shortest run of stroke pixels
// through it, level, upright or diagonal.
int strokeWidth(const Grid& grid, int row, int column);

// Stroke pixels of a glyph: greys 8..15, the ball not counted.
int strokePixels(const Grid& grid);

}  // namespace vexil::fontrules
