#include "host/web/web_machine.h"

#include <cstring>

#include "host/desktop/bios_clock.h"
#include "host/pictures/wide_palette.h"
#include "machine/pc_timing.h"
#include "picture/frame_buffer.h"
#include "host/web/refresh_pacing.h"
#include "host/web/spoken_pages.h"
#include "text/intro_texts.h"
#include "host/web/web_host.h"

namespace vexil::web {

WebMachine::WebMachine(const CommandTail& tail) : tail_(tail), spokenPages_(spokenPages<kPages>(IntroPages)) {}

bool WebMachine::openAudio() {
    if (!outputStarted_) {
        outputStarted_ = true;
        audio_ = vexil_web_open_audio() != 0;
        // The grid is laid as the page starts: refresh 0 ends now.
        const unsigned __int128 sinceMidnight = pacing::nanosOf(vexil_web_time_of_day_at_origin());
        originTicks_ = static_cast<std::uint64_t>(
            sinceMidnight * kPitHz / (static_cast<unsigned __int128>(kPitDivisor) * pacing::kNanosPerSecond));
    }
    return audio_;
}

// The page asks for its gesture before the PC would print anything; with the
// option letter the music was started blind and is heard only if the audio
// runs.
void WebMachine::firstOutput() { openAudio(); }

void WebMachine::setVideoMode(std::uint8_t mode) {
    firstOutput();
    mode_ = mode;
    if (mode == VideoMode::kGraphics320x200) {
        video_.clear();
        palette_ = host::defaultMode13Palette();
        widenPalette();
        vexil_web_show_graphics(reinterpret_cast<const std::uint8_t*>(rgba_.data()));
    } else {
        console_.clear();
        showText();
    }
}

// The page draws the screen once the intro sleeps for a refresh still to come.
void WebMachine::waitRetraceEnd() {
    const RetraceWait wait = nextRetrace(refresh_, dropped_, vexil_web_frame_time());
    refresh_ = wait.refresh;
    dropped_ = wait.dropped;
    if (wait.sleeps) vexil_web_sleep_until(endOfRefresh(refresh_), refresh_, dropped_);
    clockReads_ = 0;
    takeKeys();
}

void WebMachine::present(const FrameBuffer& frame) {
    std::memcpy(video_.pixels.data(), frame.pixels.data(), kScreenBytes);
    widenScreen();
}

void WebMachine::setDacBlock(std::uint8_t first, std::uint16_t count, const std::uint8_t* triples) {
    host::loadDacBlock(palette_, first, count, triples);
    widenPalette();
}

void WebMachine::setDacColour(std::uint8_t reg, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    host::loadDacColour(palette_, reg, r, g, b);
    widenPalette();
}

// The keystrokes come from the page's events while the intro waits; they
// reach the 15-key buffer the next time the intro looks, and what does not
// fit is dropped as the BIOS drops it.
void WebMachine::takeKeys() {
    for (std::int32_t key = vexil_web_take_key(); key >= 0; key = vexil_web_take_key()) {
        keyboard_.push(static_cast<std::uint16_t>(key));
    }
}

bool WebMachine::keyWaiting() {
    takeKeys();
    return !keyboard_.empty();
}

std::uint16_t WebMachine::readKey() {
    if (videoTouched_ && mode_ == VideoMode::kGraphics320x200) widenScreen();  // the end screen, typed straight in
    takeKeys();
    while (keyboard_.empty()) {
        vexil_web_wait_key();
        takeKeys();
    }
    return keyboard_.pop();
}

// Only the typewriter reads the clock, and only while it holds a finished
// page: once in every frame of the hold and twice in the frame that finished
// it (the hold's start, then its first look). The second read of a frame is
// therefore the moment a page stands complete on the screen.
void WebMachine::noticeClockRead() {
    if (++clockReads_ != 2) return;
    vexil_web_page_typed(spokenPages_[pagesTyped_ % kPages].c_str());
    ++pagesTyped_;
}

std::uint16_t WebMachine::tickCount() {
    noticeClockRead();
    const std::uint64_t ticks = (originTicks_ + ticksAtRefresh(refresh_)) % host::kBiosTicksPerDay;
    return static_cast<std::uint16_t>(ticks & 0xFFFF);
}

void WebMachine::printMessage(const char* text) {
    firstOutput();
    console_.writeUntilDollar(text);
    showText();
}

VideoMemory& WebMachine::videoMemory() {
    videoTouched_ = true;
    return video_;
}

// A change of a register shows on the whole screen at once, as on the DAC.
void WebMachine::widenPalette() {
    const host::WidePalette wide = host::widenPalette(palette_);
    for (std::size_t reg = 0; reg < colours_.size(); ++reg) {
        const std::uint32_t r = wide[reg * 3];
        const std::uint32_t g = wide[reg * 3 + 1];
        const std::uint32_t b = wide[reg * 3 + 2];
        colours_[reg] = 0xFF000000u | b << 16 | g << 8 | r;  // RGBA bytes, little-endian
    }
    widenScreen();
}

// Every pixel through the palette; the page copies the result to its canvas
// at its next animation frame.
void WebMachine::widenScreen() {
    for (std::size_t i = 0; i < kScreenBytes; ++i) rgba_[i] = colours_[video_.pixels[i]];
    videoTouched_ = false;
    vexil_web_screen_changed();
}

void WebMachine::showText() {
    std::array<char, host::TextConsole::kRows * host::TextConsole::kColumns + 1> cells{};
    for (int r = 0; r < host::TextConsole::kRows; ++r) {
        for (int c = 0; c < host::TextConsole::kColumns; ++c) {
            cells[static_cast<std::size_t>(r * host::TextConsole::kColumns + c)] = console_.at(r, c);
        }
    }
    vexil_web_show_text(cells.data(), console_.cursorRow(), console_.cursorColumn());
}

}  // namespace vexil::web
