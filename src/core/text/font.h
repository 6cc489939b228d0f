#pragma once
// The intro's only typeface: 39 glyph cells of 14 x 15 pixels side by side in
// one strip of 15 rows and 600 columns, and the Charset that finds a
// character's cell. The strip is generated from the grids in data/font/.
#include <array>
#include <cstddef>
#include <cstdint>

namespace vexil {

struct Font {
    static constexpr int kCells = 39;
    static constexpr int kCellWidth = 14;
    static constexpr int kCellHeight = 15;
    static constexpr int kStripWidth = 600;
    // The strip stops after column 539 of its last row; the rest of that row
    // is blank, and only cell 38 (blank anyway) reaches past it.
    static constexpr std::size_t kStoredBytes = 8940;
    static constexpr int kBlankCell = 38;

    // Cell k starts at strip column 1 + 14k; column 0 is blank.
    static constexpr std::size_t stripOffset(int cell, int row, int column) {
        return static_cast<std::size_t>(kStripWidth * row + 1 + kCellWidth * cell + column);
    }

    // 0 is transparent; 1..16 would be drawn as palette register 64 + v.
    static std::uint8_t pixel(int cell, int row, int column);
};

// The strip's stored bytes, row after row (generated).
extern const std::array<std::uint8_t, Font::kStoredBytes> FontStrip;

inline std::uint8_t Font::pixel(int cell, int row, int column) {
    const std::size_t offset = stripOffset(cell, row, column);
    return offset < kStoredBytes ? FontStrip[offset] : 0;
}

struct Charset {
    // Position in this list is the cell; the terminating 0 is the blank cell.
    static constexpr std::array<std::uint8_t, 39> kCharacters = {
        'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p', 'q', 'r', 's', 't',
        'u', 'v', 'w', 'x', 'y', 'z', '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '.', ' ', 0};

    // The scan ends at the terminator, so 0 and every byte not listed land on
    // cell 38.
    static constexpr int position(std::uint8_t b) {
        int k = 0;
        while (kCharacters[static_cast<std::size_t>(k)] != 0 && kCharacters[static_cast<std::size_t>(k)] != b) ++k;
        return k;
    }
};

static_assert(Charset::position('a') == 0 && Charset::position('0') == 35 && Charset::position('.') == 36 &&
              Charset::position(' ') == 37 && Charset::position(0) == Font::kBlankCell &&
              Charset::position('?') == Font::kBlankCell);

}  // namespace vexil
