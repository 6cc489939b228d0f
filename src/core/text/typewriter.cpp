#include "text/typewriter.h"

#include "text/font.h"

namespace vexil {

void Typewriter::reset(TextStream text) {
    stream = text;
    index = 0;
    pen = {};
}

// Linear addressing: row r, column c of the cell goes to offset
// (pen y + r) * 320 + pen x + c, so a cell at x = 308 spills its last two
// columns onto the start of the next pixel rows. Only what would leave the
// surface is dropped.
void Typewriter::drawCell(int cell, Surface target) const {
    const std::ptrdiff_t size = static_cast<std::ptrdiff_t>(target.size());
    const std::ptrdiff_t corner = static_cast<std::ptrdiff_t>(pen.y) * kScreenWidth + pen.x;
    for (int r = 0; r < Font::kCellHeight; ++r) {
        const std::ptrdiff_t rowStart = corner + static_cast<std::ptrdiff_t>(r) * kScreenWidth;
        for (int c = 0; c < Font::kCellWidth; ++c) {
            const std::uint8_t v = Font::pixel(cell, r, c);
            const std::ptrdiff_t offset = rowStart + c;
            if (v >= 1 && v <= 16 && offset >= 0 && offset < size) {
                target[static_cast<std::size_t>(offset)] = static_cast<std::uint8_t>(v + 64);
            }
        }
    }
}

std::uint8_t Typewriter::step(Surface target) {
    // A stream is meant to end with 255; running off its end counts as that.
    const std::uint8_t b = index < stream.size() ? stream[index] : TextControl::kEndOfText;
    if (b == TextControl::kEndOfPage) {
        pageComplete = 1;
        ++index;
        return b;
    }
    if (b == TextControl::kEndOfText) {
        index = 0;
        return b;
    }
    if (b == TextControl::kNewline) {
        pen.x = 0;
        pen.y = static_cast<std::int16_t>(pen.y + kPitchY);
    }
    drawCell(Charset::position(b), target);
    ++index;
    if (pen.x >= kWrapX) {
        pen.y = static_cast<std::int16_t>(pen.y + kPitchY);
        pen.x = 0;
    }
    if (pen.y == kRowLimit) pen.y = 0;
    pen.x = static_cast<std::int16_t>(pen.x + kPitchX);
    return b;
}

void Typewriter::pageStep(FrameBuffer& frame) {
    if (pageComplete == 0) {
        step(layer_.surface());
        if (pageComplete == 0) {
            layer_.copyOnto(frame);
            return;
        }
        holdStart = machine_.tickCount();
    }
    layer_.copyOnto(frame);
    // Unsigned 16-bit difference: a wrap of the tick count during the hold
    // does not shorten or lengthen it.
    const auto elapsed = static_cast<std::uint16_t>(machine_.tickCount() - holdStart);
    if (elapsed < kPageHoldTicks) return;
    layer_.clear();
    pen = {};
    pageComplete = 0;
}

}  // namespace vexil
