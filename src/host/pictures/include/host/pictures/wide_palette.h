#pragma once
// The palette as a picture's colours: every 6-bit DAC component widened to
// 8 bits. Each picture of the screen (PNG, video, window) takes its colours
// from here.
#include <array>
#include <cstdint>

#include "host/pc/vga_palette.h"

namespace vexil::host {

// r, g, b of each of the 256 registers, 8 bits each.
using WidePalette = std::array<std::uint8_t, 256 * 3>;

WidePalette widenPalette(const Palette& palette);

}  // namespace vexil::host
