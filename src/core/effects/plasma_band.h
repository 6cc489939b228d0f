#pragma once
// Moving blue ripples over the bottom rows of the frame: every 4-pixel cell is
// the sum of eight wave lookups plus a colour offset.
#include <array>
#include <cstdint>

#include "picture/frame_buffer.h"

namespace vexil {

class PlasmaBand {
public:
    // The band's rows when it stands at its full height.
    static constexpr std::int16_t kFullHeight = 80;

    void render(FrameBuffer& frame);
    void lowerTop();

    std::uint16_t bandTop = 38400;          // frame offset of the band's first row
    std::int16_t bandHeight = kFullHeight;  // rows; at 0 or below nothing is drawn
    std::array<std::uint8_t, 4> columnPhase{};
    std::array<std::uint8_t, 4> rowSeed{};
    static constexpr std::array<std::uint8_t, 4> phaseSpeed{2, 1, 3, 4};
};

}  // namespace vexil
