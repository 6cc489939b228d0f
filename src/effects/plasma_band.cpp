/*
 * Shrinks the band from above, one 320-pixel row per call, bottom edge fixed.
 */
#include "effects/plasma_band.h"

namespace vexil {

void PlasmaBand::render(FrameBuffer&) {}

void PlasmaBand::lowerTop() {
    bandTop = static_cast<std::uint16_t>(bandTop + 320);
    bandHeight = static_cast<std::int16_t>(bandHeight - 1);
}

}  // namespace vexil
