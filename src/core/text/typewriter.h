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
    static constexpr std::int16_t kPitchX = 14;
    static constexpr std::int16_t kPitchY = 15;
    // Only a cell drawn at x = 308 reaches this, and the pen moves to the
    // next text row after it.
    static constexpr std::int16_t kWrapX = 300;
    // Text rows run 0..165; the row after the last one is row 0 again.
    static constexpr std::int16_t kRowLimit = 180;

    Typewriter(TextLayer& layer, MachineServices& machine) : layer_(layer), machine_(machine) {}

    // Selects the stream and puts index and pen at 0; the layer is left alone.
    void reset(TextStream text);
    // Consumes one byte, draws at most one cell onto the target, returns the
    // byte. The end of the span counts as end of text, and glyph pixels that
    // would land outside the target are dropped.
    std::uint8_t step(Surface target);
    // One frame of the page cycle: type a byte into the layer (unless a page
    // is held), copy the layer over frame rows 0..99, wipe it once the hold
    // has run out.
    void pageStep(FrameBuffer& frame);

    TextStream stream{};
    std::uint16_t index = 0;
    PenPosition pen{};
    std::uint16_t pageComplete = 0;
    std::uint16_t holdStart = 0;

private:
    void drawCell(int cell, Surface target) const;

    TextLayer& layer_;
    MachineServices& machine_;
};

}  // namespace vexil
