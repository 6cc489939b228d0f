// Draws the Font's contact sheet: every cell of the strip, and a few lines
// set at the typewriter's 14-pixel pitch, through the intro's palette at 4x.
//
//   font_sheet OUTPUT.png
#include <png.h>

#include <array>
#include <cstdio>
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

void drawCell(Picture& picture, int cell, int x, int y) {
    for (int r = 0; r < Font::kCellHeight; ++r) {
        for (int c = 0; c < Font::kCellWidth; ++c) {
            const std::uint8_t v = Font::pixel(cell, r, c);
            if (v >= 1 && v <= 16) picture[static_cast<std::size_t>((y + r) * kWidth + x + c)] = v + 64;
        }
    }
}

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

void typeLine(Picture& picture, std::string_view text, int y) {
    int x = 14;
    for (char ch : text) {
        drawCell(picture, Charset::position(static_cast<std::uint8_t>(ch)), x, y);
        x += 14;
    }
}

bool writePng(const char* path, const Picture& picture) {
    PaletteTable table;
    table.build();
    const auto& entries = table.entries();
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(kWidth * kZoom * kHeight * kZoom * 3));
    for (int y = 0; y < kHeight * kZoom; ++y) {
        for (int x = 0; x < kWidth * kZoom; ++x) {
            const std::size_t reg = picture[static_cast<std::size_t>((y / kZoom) * kWidth + x / kZoom)];
            for (std::size_t k = 0; k < 3; ++k) {
                const std::uint8_t v = reg < PaletteTable::kEntries ? entries[reg * 3 + k] : 0;
                rgb[(static_cast<std::size_t>(y) * kWidth * kZoom + static_cast<std::size_t>(x)) * 3 + k] =
                    host::widenComponent(v);
            }
        }
    }
    std::FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, kWidth * kZoom, kHeight * kZoom, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < kHeight * kZoom; ++y) {
        png_write_row(png, &rgb[static_cast<std::size_t>(y) * kWidth * kZoom * 3]);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: font_sheet OUTPUT.png\n");
        return 2;
    }
    Picture picture{};
    for (int k = 0; k < Font::kCells; ++k) {
        const int x = 12 + (k % kCellsPerRow) * kSheetPitchX;
        const int y = 6 + (k / kCellsPerRow) * kSheetPitchY;
        frameCell(picture, x, y);
        drawCell(picture, k, x, y);
    }
    int y = 72;
    for (std::string_view line : {"abcdefghijklm", "nopqrstuvwxyz", "1234567890 .", "    .quenmordale.",
                                  " .message networks.", "corvane productions", "  dzign  . corvane"}) {
        typeLine(picture, line, y);
        y += 15;
    }
    if (!writePng(argv[1], picture)) {
        std::fprintf(stderr, "font_sheet: cannot write '%s'\n", argv[1]);
        return 2;
    }
    return 0;
}
