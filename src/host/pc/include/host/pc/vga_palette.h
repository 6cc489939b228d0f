#pragma once
// The display's 256 colour registers, three 6-bit components each.
#include <array>
#include <cstdint>

namespace vexil::host {

using Palette = std::array<std::uint8_t, 256 * 3>;

// The registers as the BIOS sets them on a switch to mode 13h.
Palette defaultMode13Palette();

// Registers first .. first + count - 1 take the r, g, b triples in order;
// the register index wraps at 256 and components keep their low 6 bits, as
// the DAC's do.
void loadDacBlock(Palette& palette, std::uint8_t first, std::uint16_t count, const std::uint8_t* triples);
void loadDacColour(Palette& palette, std::uint8_t reg, std::uint8_t r, std::uint8_t g, std::uint8_t b);

// 6-bit DAC component to 8 bits, so 63 becomes 255 and 0 stays 0.
constexpr std::uint8_t widenComponent(std::uint8_t v) {
    return static_cast<std::uint8_t>((v << 2) | (v >> 4));
}

}  // namespace vexil::host
