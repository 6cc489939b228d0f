#pragma once
// Types a TextStream in the intro's font, one 14 x 15 glyph cell per step,
// onto a surface 320 pixels wide; runs the page cycle with its 90-tick hold.
#include <cstdint>

#include "machine/machine_services.h"
#include "picture/frame_buffer.h"
#include "text/text_stream.h"

namespace vexil {

struct PenPosition {
    std::int16_t x = 0;
    std::int16_t y = 0;
};

class Typewriter {
public:
    static constexpr std::uint16_t kPageHoldTicks = 90;

    Typewriter(TextLayer& layer, MachineServices& machine) : layer_(layer), machine_(machine) {}

    void reset(TextStream text);
    std::uint8_t step(Surface target);
    void pageStep(FrameBuffer& frame);

    TextStream stream{};
    std::uint16_t index = 0;
    PenPosition pen{};
    std::uint16_t pageComplete = 0;
    std::uint16_t holdStart = 0;

private:
    TextLayer& layer_;
    MachineServices& machine_;
};

}  // namespace vexil
