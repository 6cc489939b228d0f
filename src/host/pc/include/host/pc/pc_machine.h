#pragma once
// The PC every machine is: the command tail, the visible screen, the DAC, the
// text screen of mode 03h, the BIOS keyboard buffer and the code the program
// ended with, and what the mode switches, DAC loads, presents and DOS string
// output do to them. A machine adds its pacing (retrace waits, the clock, the
// keyboard's reads) and its outputs, told of each change through the hooks.
#include <cstddef>
#include <cstdint>

#include "host/pc/key_buffer.h"
#include "host/pc/text_console.h"
#include "host/pc/vga_palette.h"
#include "machine/machine_services.h"

namespace vexil::host {

class PcMachine : public MachineServices {
public:
    explicit PcMachine(const CommandTail& tail) : tail_(tail) {}

    void maskInterrupts() override {}
    void unmaskInterrupts() override {}
    const CommandTail& commandTail() override { return tail_; }
    void setVideoMode(std::uint8_t mode) final;
    void present(const FrameBuffer& frame) final;
    void setDacBlock(std::uint8_t first, std::uint16_t count, const std::uint8_t* triples) override;
    void setDacColour(std::uint8_t reg, std::uint8_t r, std::uint8_t g, std::uint8_t b) override;
    void printMessage(const char* text) final;
    void exitToDos(std::uint8_t code) override;
    VideoMemory& videoMemory() override { return video_; }

    const Palette& palette() const { return palette_; }
    const TextConsole& console() const { return console_; }
    std::uint8_t videoMode() const { return mode_; }
    bool exited() const { return exited_; }
    std::uint8_t exitCode() const { return exitCode_; }

protected:
    // After the switch: 13h has cleared the screen and set the BIOS's
    // palette, 03h has cleared the text screen.
    virtual void modeSet(std::uint8_t /*mode*/) {}
    // After a present has copied the frame into the screen.
    virtual void screenWritten() {}
    // After a DAC load; the registers show at once.
    virtual void paletteWritten() {}
    // After DOS's string output has written `bytes` bytes of `text`.
    virtual void messagePrinted(const char* /*text*/, std::size_t /*bytes*/) {}

    const VideoMemory& screenMemory() const { return video_; }
    KeyBuffer& keyboard() { return keyboard_; }

private:
    CommandTail tail_;
    VideoMemory video_;
    Palette palette_{};
    TextConsole console_;
    KeyBuffer keyboard_;
    std::uint8_t mode_ = VideoMode::kText80x25;
    bool exited_ = false;
    std::uint8_t exitCode_ = 0;
};

}  // namespace vexil::host
