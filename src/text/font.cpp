/*
 * Reads one glyph pixel; offset 8940 (cell 38, row 14, column 7) already gives 0.
 */
#include "text/font.h"

namespace vexil {

std::uint8_t Font::pixel(int cell, int row, int column) {
    const std::size_t offset = stripOffset(cell, row, column);
    return offset < kStoredBytes ? FontStrip[offset] : 0;
}

}  // namespace vexil
