/*
 * Walks a text one byte per step; the end byte is returned too, then the index wraps to 0.
 */
#include "text/typewriter.h"

namespace vexil {

void Typewriter::reset(TextStream text) {
    stream = text;
    index = 0;
    pen = {};
}

std::uint8_t Typewriter::step(Surface) {
    const std::uint8_t b = stream[index];
    index = b == TextControl::kEndOfText ? 0 : static_cast<std::uint16_t>(index + 1);
    return b;
}

void Typewriter::pageStep(FrameBuffer& frame) { layer_.copyOnto(frame); }

}  // namespace vexil
