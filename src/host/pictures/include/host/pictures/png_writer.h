#pragma once
// Indexed pictures as PNG files: the palette register numbers are kept as
// they are and the VGA palette goes along as the PNG's colour table.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "host/pc/vga_palette.h"

namespace vexil::host {

// width x height palette register numbers, row-major, width bytes a row.
struct IndexedPicture {
    std::span<const std::uint8_t> pixels;
    int width = 0;
    int height = 0;
};

// An 8-bit palette PNG with all 256 registers, each 6-bit component widened
// to 8 bits. Throws std::invalid_argument when the pixels do not fill
// width x height, std::runtime_error when the encoder fails.
std::vector<std::uint8_t> encodeIndexedPng(const IndexedPicture& picture, const Palette& palette);

// Encodes and writes the picture to path; throws std::runtime_error naming
// the path when it cannot be written.
void writeIndexedPng(const std::string& path, const IndexedPicture& picture, const Palette& palette);

// width x height r, g, b triples, row-major, 3 x width bytes a row.
struct RgbPicture {
    std::span<const std::uint8_t> pixels;
    int width = 0;
    int height = 0;
};

// A 24-bit true-colour PNG (upscaled screens, whose blocks compress well).
// Throws as encodeIndexedPng does.
std::vector<std::uint8_t> encodeRgbPng(const RgbPicture& picture);

}  // namespace vexil::host
