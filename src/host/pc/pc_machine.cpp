/*
 * Each screen, DAC or text call changes the machine's own state first and calls its hook last, so
 * a derived machine's override already finds the new state. Ending the program only records the
 * code and calls no hook.
 */
#include "host/pc/pc_machine.h"

#include <cstring>

#include "picture/frame_buffer.h"

namespace vexil::host {

void PcMachine::setVideoMode(std::uint8_t mode) {
    mode_ = mode;
    if (mode == VideoMode::kGraphics320x200) {
        video_.clear();
        palette_ = defaultMode13Palette();
    } else {
        // Any mode but 13h lands here; the graphics screen and the palette keep what they held.
        console_.clear();
    }
    modeSet(mode);
}

void PcMachine::present(const FrameBuffer& frame) {
    std::memcpy(video_.pixels.data(), frame.pixels.data(), kScreenBytes);
    screenWritten();
}

void PcMachine::setDacBlock(std::uint8_t first, std::uint16_t count, const std::uint8_t* triples) {
    loadDacBlock(palette_, first, count, triples);
    paletteWritten();
}

void PcMachine::setDacColour(std::uint8_t reg, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    loadDacColour(palette_, reg, r, g, b);
    paletteWritten();
}

void PcMachine::printMessage(const char* text) {
    const std::size_t bytes = console_.writeUntilDollar(text);
    messagePrinted(text, bytes);
}

void PcMachine::exitToDos(std::uint8_t code) {
    exited_ = true;
    exitCode_ = code;
}

}  // namespace vexil::host
