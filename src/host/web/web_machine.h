#pragma once
// The intro's machine on a web page, in real time: refreshes on the 70.086 Hz
// grid of the page's clock (requestAnimationFrame time), the screen through
// the palette onto a canvas, the page's key events into the BIOS keyboard
// buffer, and the text screen of mode 03h as 80 x 25 characters.
#include <array>
#include <cstdint>
#include <string>

#include "host/pc/key_buffer.h"
#include "host/pc/text_console.h"
#include "host/pc/vga_palette.h"
#include "machine/machine_services.h"

namespace vexil::web {

class WebMachine final : public MachineServices {
public:
    explicit WebMachine(const CommandTail& tail);

    void maskInterrupts() override {}
    void unmaskInterrupts() override {}
    const CommandTail& commandTail() override { return tail_; }
    void setVideoMode(std::uint8_t mode) override;
    void waitRetraceEnd() override;
    void present(const FrameBuffer& frame) override;
    void setDacBlock(std::uint8_t first, std::uint16_t count, const std::uint8_t* triples) override;
    void setDacColour(std::uint8_t reg, std::uint8_t r, std::uint8_t g, std::uint8_t b) override;
    bool keyWaiting() override;
    std::uint16_t readKey() override;
    std::uint16_t tickCount() override;
    void printMessage(const char* text) override;
    void exitToDos(std::uint8_t code) override { exitCode_ = code; }
    VideoMemory& videoMemory() override;

    // Whether the audio could start; asked once, before the first output.
    bool openAudio();

    std::uint8_t exitCode() const { return exitCode_; }

    // The advertising text has ten pages.
    static constexpr std::size_t kPages = 10;

private:
    void takeKeys();
    void firstOutput();
    void widenPalette();
    void widenScreen();
    void showText();
    void noticeClockRead();

    CommandTail tail_;
    VideoMemory video_;
    host::Palette palette_{};
    std::array<std::uint32_t, 256> colours_{};  // the palette as canvas pixels
    alignas(16) std::array<std::uint32_t, kScreenBytes> rgba_{};
    host::TextConsole console_;
    host::KeyBuffer keyboard_;
    std::uint8_t mode_ = VideoMode::kText80x25;
    bool outputStarted_ = false;
    bool audio_ = false;
    bool videoTouched_ = false;  // the intro may write VideoMemory directly
    std::uint32_t refresh_ = 0;
    std::uint32_t dropped_ = 0;
    std::uint64_t originTicks_ = 0;
    std::uint8_t exitCode_ = 0;
    std::array<std::string, kPages> spokenPages_;
    int clockReads_ = 0;  // since the latest retrace wait
    std::size_t pagesTyped_ = 0;
};

}  // namespace vexil::web
