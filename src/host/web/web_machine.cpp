#include "web_machine.h"

#include <chrono>

#include "host/pc/bios_ticks.h"
#include "host/pictures/wide_palette.h"
#include "machine/pc_timing.h"
#include "refresh_pacing.h"
#include "spoken_pages.h"
#include "text/intro_texts.h"
#include "web_host.h"

namespace vexil::web {

WebMachine::WebMachine(const CommandTail& tail) : PcMachine(tail), spokenPages_(spokenPages<kPages>(IntroPages)) {}

bool WebMachine::openAudio() {
    if (!outputStarted_) {
        outputStarted_ = true;
        audio_ = vexil_web_open_audio() != 0;
        // The grid is laid as the page starts: refresh 0 ends now.
        const std::chrono::nanoseconds sinceMidnight(
            static_cast<std::int64_t>(pacing::nanosOf(vexil_web_time_of_day_at_origin())));
        originTicks_ = host::biosTicksSince(sinceMidnight);
    }
    return audio_;
}

// The page asks for its gesture before the PC would print anything; with the
// option letter the music was started blind and is heard only if the audio
// runs.
void WebMachine::firstOutput() { openAudio(); }

void WebMachine::modeSet(std::uint8_t mode) {
    firstOutput();
    if (mode == VideoMode::kGraphics320x200) {
        widenPalette();
        vexil_web_show_graphics(reinterpret_cast<const std::uint8_t*>(rgba_.data()));
    } else {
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

// The keystrokes come from the page's events while the intro waits; they
// reach the 15-key buffer the next time the intro looks, and what does not
// fit is dropped as the BIOS drops it.
void WebMachine::takeKeys() {
    for (std::int32_t key = vexil_web_take_key(); key >= 0; key = vexil_web_take_key()) {
        keyboard().push(static_cast<std::uint16_t>(key));
    }
}

bool WebMachine::keyWaiting() {
    takeKeys();
    return !keyboard().empty();
}

std::uint16_t WebMachine::readKey() {
    // The end screen, typed straight into VideoMemory.
    if (videoTouched_ && videoMode() == VideoMode::kGraphics320x200) widenScreen();
    takeKeys();
    while (keyboard().empty()) {
        vexil_web_wait_key();
        takeKeys();
    }
    return keyboard().pop();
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
    return host::biosTickWord(originTicks_ + ticksAtRefresh(refresh_));
}

void WebMachine::messagePrinted(const char* /*text*/, std::size_t /*bytes*/) {
    firstOutput();
    showText();
}

VideoMemory& WebMachine::videoMemory() {
    videoTouched_ = true;
    return PcMachine::videoMemory();
}

// A change of a register shows on the whole screen at once, as on the DAC.
void WebMachine::widenPalette() {
    const host::WidePalette wide = host::widenPalette(palette());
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
    const VideoMemory& video = screenMemory();
    for (std::size_t i = 0; i < kScreenBytes; ++i) rgba_[i] = colours_[video.pixels[i]];
    videoTouched_ = false;
    vexil_web_screen_changed();
}

void WebMachine::showText() {
    std::array<char, host::TextConsole::kRows * host::TextConsole::kColumns + 1> cells{};
    for (int r = 0; r < host::TextConsole::kRows; ++r) {
        for (int c = 0; c < host::TextConsole::kColumns; ++c) {
            cells[static_cast<std::size_t>(r * host::TextConsole::kColumns + c)] = console().at(r, c);
        }
    }
    vexil_web_show_text(cells.data(), console().cursorRow(), console().cursorColumn());
}

}  // namespace vexil::web
