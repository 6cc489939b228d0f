// Draws the Font's contact sheets through the intro's palette: every cell of
// the strip and a few lines set at the typewriter's 14-pixel pitch at 4x, or
// with --large every cell at 12x on a faint pixel grid, for judging the
// artwork pixel by pixel.
//
//   font_sheet [--large] OUTPUT.png
#include <png.h>

#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "host/pc/vga_palette.h"
#include "picture/palette_table.h"
#include "text/font.h"

namespace {

using namespace vexil;

constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr int kZoom = 4;
constexpr int kCellsPerRow = 13;
constexpr int kSheetPitchX = 20;
constexpr int kSheetPitchY = 20;
constexpr std::uint8_t kCellFrame = 72;  // grey 4: shows where each cell ends

using Picture = std::array<std::uint8_t, kWidth * kHeight>;

// Copies the cell's inked pixels with x, y as its top left corner: values 1..16 become registers
// 65..80, so value 5 is stored as 69. Other values leave the picture as it was, which keeps the
// background. Nothing is clipped, so the whole cell must lie inside the 320x200 picture.
void drawCell(Picture& picture, int cell, int x, int y) {
    for (int r = 0; r < Font::kCellHeight; ++r) {
        for (int c = 0; c < Font::kCellWidth; ++c) {
            const std::uint8_t v = Font::pixel(cell, r, c);
            if (v >= 1 && v <= 16) picture[static_cast<std::size_t>((y + r) * kWidth + x + c)] = v + 64;
        }
    }
}

// The frame runs one pixel outside the cell and hides none of its artwork. The caller must leave
// that margin on every side, so x and y are at least 1. The first loop also covers the four
// corners.
void frameCell(Picture& picture, int x, int y) {
    for (int c = -1; c <= Font::kCellWidth; ++c) {
        picture[static_cast<std::size_t>((y - 1) * kWidth + x + c)] = kCellFrame;
        picture[static_cast<std::size_t>((y + Font::kCellHeight) * kWidth + x + c)] = kCellFrame;
    }
    for (int r = 0; r < Font::kCellHeight; ++r) {
        picture[static_cast<std::size_t>((y + r) * kWidth + x - 1)] = kCellFrame;
        picture[static_cast<std::size_t>((y + r) * kWidth + x + Font::kCellWidth)] = kCellFrame;
    }
}

// Starts 14 pixels in and moves 14 per character, so 21 characters fit in 320 pixels: 14 + 21 * 14
// = 308. A longer text would run on into the next picture rows.
void typeLine(Picture& picture, std::string_view text, int y) {
    int x = 14;
    for (char ch : text) {
        // The cast comes first because char may be signed, and a byte from 128 up would otherwise
        // arrive as a negative number.
        drawCell(picture, Charset::position(static_cast<std::uint8_t>(ch)), x, y);
        x += 14;
    }
}

// Expects rows from top to bottom without padding, width * height * 3 bytes in all. False means
// that the file could not be opened, written or closed.
bool writeRgb(const char* path, const std::vector<std::uint8_t>& rgb, int width, int height) {
    std::FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports an error by jumping back to this setjmp, which then returns nonzero and
    // enters the cleanup branch. The null tests stand first so that png_jmpbuf is never applied to
    // a null png.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        png_write_row(png, &rgb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3]);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only at the close, so its result decides whether the sheet
    // counts as written.
    return std::fclose(file) == 0;
}

// The colour of palette register reg, 8 bits a component.
std::array<std::uint8_t, 3> colour(const PaletteTable& table, std::size_t reg) {
    std::array<std::uint8_t, 3> rgb{};
    for (std::size_t k = 0; k < 3; ++k) {
        // Each register takes three consecutive components, so register 65 starts at entry 195. A
        // register past the table gives black.
        rgb[k] = reg < PaletteTable::kEntries ? host::widenComponent(table.entries()[reg * 3 + k]) : 0;
    }
    return rgb;
}

bool writePng(const char* path, const Picture& picture) {
    PaletteTable table;
    table.build();
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(kWidth * kZoom * kHeight * kZoom * 3));
    for (int y = 0; y < kHeight * kZoom; ++y) {
        for (int x = 0; x < kWidth * kZoom; ++x) {
            // Integer division repeats each source pixel in a 4x4 block: output columns 4..7 all
            // read column 1.
            const auto c = colour(table, picture[static_cast<std::size_t>((y / kZoom) * kWidth + x / kZoom)]);
            for (std::size_t k = 0; k < 3; ++k) {
                rgb[(static_cast<std::size_t>(y) * kWidth * kZoom + static_cast<std::size_t>(x)) * 3 + k] = c[k];
            }
        }
    }
    return writeRgb(path, rgb, kWidth * kZoom, kHeight * kZoom);
}

// Every cell at 12x, each pixel framed by a faint grid line, cells apart.
bool writeLargeSheet(const char* path) {
    constexpr int kLargeZoom = 12;
    constexpr int kGap = 2 * kLargeZoom;
    constexpr int kPitchX = Font::kCellWidth * kLargeZoom + kGap;
    constexpr int kPitchY = Font::kCellHeight * kLargeZoom + kGap;
    constexpr int kWidthLarge = kCellsPerRow * kPitchX + kGap;
    // Rounds up so that a partly filled last row still gets its height: 27 cells would take 3
    // rows, not 2.
    constexpr int kRows = (Font::kCells + kCellsPerRow - 1) / kCellsPerRow;
    constexpr int kHeightLarge = kRows * kPitchY + kGap;
    constexpr std::array<std::uint8_t, 3> kGrid = {24, 24, 24};
    PaletteTable table;
    table.build();
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(kWidthLarge) * kHeightLarge * 3, 0);
    for (int k = 0; k < Font::kCells; ++k) {
        const int x0 = kGap + (k % kCellsPerRow) * kPitchX;
        const int y0 = kGap + (k / kCellsPerRow) * kPitchY;
        for (int y = 0; y < Font::kCellHeight * kLargeZoom; ++y) {
            for (int x = 0; x < Font::kCellWidth * kLargeZoom; ++x) {
                const std::uint8_t v = Font::pixel(k, y / kLargeZoom, x / kLargeZoom);
                // Marks the top and left edge of each 12x12 block. The choice below tests the ink
                // first, so the grid shows in transparent pixels alone and inked areas stay solid.
                const bool line = y % kLargeZoom == 0 || x % kLargeZoom == 0;
                const auto c = v != 0 ? colour(table, v + 64u) : (line ? kGrid : std::array<std::uint8_t, 3>{});
                const std::size_t o = (static_cast<std::size_t>(y0 + y) * kWidthLarge + static_cast<std::size_t>(x0 + x)) * 3;
                for (std::size_t i = 0; i < 3; ++i) rgb[o + i] = c[i];
            }
        }
    }
    return writeRgb(path, rgb, kWidthLarge, kHeightLarge);
}

}  // namespace

int main(int argc, char** argv) {
    const bool large = argc == 3 && std::string(argv[1]) == "--large";
    if (argc != 2 && !large) {
        std::fprintf(stderr, "usage: font_sheet [--large] OUTPUT.png\n");
        return 2;
    }
    const char* output = argv[argc - 1];
    bool written = false;
    if (large) {
        written = writeLargeSheet(output);
    } else {
        Picture picture{};
        for (int k = 0; k < Font::kCells; ++k) {
            // Cell 14, for example, is column 1 of row 1 and lands at x = 32, y = 26. The pitch of
            // 20 leaves room between neighbours for both their frames.
            const int x = 12 + (k % kCellsPerRow) * kSheetPitchX;
            const int y = 6 + (k / kCellsPerRow) * kSheetPitchY;
            frameCell(picture, x, y);
            drawCell(picture, k, x, y);
        }
        // Three rows of cells end with their lower frame at y = 61, above this start. The seven
        // lines follow 15 pixels apart, the last from 162 to 176, inside the 200 rows.
        int y = 72;
        for (std::string_view line : {"abcdefghijklm", "nopqrstuvwxyz", "1234567890 .", "    .quenmordale.",
                                      " .message networks.", "corvane productions", "  dzign  . corvane"}) {
            typeLine(picture, line, y);
            y += 15;
        }
        written = writePng(output, picture);
    }
    if (!written) {
        std::fprintf(stderr, "font_sheet: cannot write '%s'\n", output);
        return 2;
    }
    return 0;
}
