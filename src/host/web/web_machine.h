#pragma once
// The intro's machine on a web page, in real time: refreshes on the 70.086 Hz
// grid of the page's clock (requestAnimationFrame time), the screen through
// the palette onto a canvas, the page's key events into the BIOS keyboard
// buffer, and the text screen of mode 03h as 80 x 25 characters.
#include <array>
#include <cstdint>
#include <string>

#include "host/pc/pc_machine.h"

namespace vexil::web {

class WebMachine final : public host::PcMachine {
public:
    explicit WebMachine(const CommandTail& tail);

    void waitRetraceEnd() override;
    bool keyWaiting() override;
    std::uint16_t readKey() override;
    std::uint16_t tickCount() override;
    VideoMemory& videoMemory() override;

    // Whether the audio could start; asked once, before the first output.
    bool openAudio();

    // The advertising text has ten pages.
    static constexpr std::size_t kPages = 10;

private:
    void modeSet(std::uint8_t mode) override;
    void screenWritten() override { widenScreen(); }
    void paletteWritten() override { widenPalette(); }
    void messagePrinted(const char* text, std::size_t bytes) override;
    void takeKeys();
    void firstOutput();
    void widenPalette();
    void widenScreen();
    void showText();
    void noticeClockRead();

    std::array<std::uint32_t, 256> colours_{};  // the palette as canvas pixels
    alignas(16) std::array<std::uint32_t, kScreenBytes> rgba_{};
    bool outputStarted_ = false;
    bool audio_ = false;
    bool videoTouched_ = false;  // the intro may write VideoMemory directly
    std::uint32_t refresh_ = 0;
    std::uint32_t dropped_ = 0;
    std::uint64_t originTicks_ = 0;
    std::array<std::string, kPages> spokenPages_;
    int clockReads_ = 0;  // since the latest retrace wait
    std::size_t pagesTyped_ = 0;
};

}  // namespace vexil::web
