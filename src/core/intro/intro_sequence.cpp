#include "intro/intro_sequence.h"

#include "intro/messages.h"
#include "intro/option_check.h"
#include "text/intro_texts.h"

namespace vexil {

void IntroSequence::run() {
    machine_.maskInterrupts();
    const bool skipDetection = skipsSoundDetection(machine_.commandTail());
    if (!skipDetection && !music_.detect()) {
        noCardExit();
        return;
    }
    music_.start(introSong(), /*playInTick=*/true, /*chainTick=*/true);
    machine_.setVideoMode(VideoMode::kGraphics320x200);
    openingFlash();
    setUp();
    runningPhase();
    closingPhase();
    endScreen();
    farewell();
}

// Register 0 goes from white to black while the starfield fills unseen: the
// frame is neither presented nor cleared, so the running phase opens with
// stars already in flight.
void IntroSequence::openingFlash() {
    for (int level = kFlashFrames - 1; level >= 0; --level) {
        machine_.waitRetraceEnd();
        starfield_.spawn();
        starfield_.spawn();
        starfield_.render(frame_);
        const auto l = static_cast<std::uint8_t>(level);
        machine_.setDacColour(0, l, l, l);
    }
}

void IntroSequence::setUp() {
    palette_.build();
    palette_.load(machine_);
    frame_.clear();
    typewriter_.reset(IntroPages);
    band_.bandTop = 38400;
    band_.bandHeight = PlasmaBand::kFullHeight;
    typewriter_.pageComplete = 0;
    starfield_.frozen = false;
    starfield_.driftPhaseY = 0;
    starfield_.driftPhaseX = 128;
}

// The order sets the layering: the text layer first (zeros included), stars
// only on pixels still 0, so they pass behind the text, and the band last.
void IntroSequence::runningPhase() {
    for (;;) {
        starfield_.spawn();
        starfield_.spawn();
        starfield_.drift();
        typewriter_.pageStep(frame_);
        starfield_.render(frame_);
        band_.render(frame_);
        machine_.waitRetraceEnd();
        machine_.present(frame_);
        frame_.clear();
        if (machine_.keyWaiting()) return;  // the keystroke stays in the buffer
    }
}

// The typewriter is not called any more, so the text vanishes at once; the
// band sinks one row a frame, which makes exactly kClosingFrames frames.
void IntroSequence::closingPhase() {
    starfield_.spawn();
    starfield_.spawn();
    starfield_.freeze();
    do {
        starfield_.fall();
        starfield_.render(frame_);
        band_.lowerTop();
        band_.render(frame_);
        machine_.waitRetraceEnd();
        machine_.present(frame_);
        frame_.clear();
    } while (band_.bandHeight != 0);
}

// Typed at once, straight onto the visible screen, with no pacing.
void IntroSequence::endScreen() {
    typewriter_.reset(EndScreenText);
    VideoMemory& screen = machine_.videoMemory();
    screen.clear();
    while (typewriter_.step(screen.surface()) != TextControl::kEndOfText) {
    }
}

void IntroSequence::farewell() {
    music_.fadeOut();
    machine_.readKey();  // the keystroke that ended the running phase
    machine_.readKey();  // a new one, while the song fades
    music_.stop();
    machine_.setVideoMode(VideoMode::kText80x25);
    machine_.printMessage(FarewellMessage.data());
    machine_.unmaskInterrupts();
    machine_.exitToDos(0);
}

void IntroSequence::noCardExit() {
    machine_.setVideoMode(VideoMode::kText80x25);
    machine_.printMessage(NoCardMessage.data());
    machine_.unmaskInterrupts();
    machine_.exitToDos(0);
}

}  // namespace vexil
