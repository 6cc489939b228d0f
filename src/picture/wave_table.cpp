/*
 * Defines the shared table; an 8-bit index cannot leave its 256 entries.
 */
#include "picture/wave_table.h"

namespace vexil {

const std::array<std::uint8_t, 256> WaveTable{};

}  // namespace vexil
