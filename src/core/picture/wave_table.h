#pragma once
// One period of a bell, 256 bytes of 0..31, read with an 8-bit index. The
// values are data, not a formula: both effects' motion rests on them.
#include <array>
#include <cstdint>

namespace vexil {

extern const std::array<std::uint8_t, 256> WaveTable;

}  // namespace vexil
