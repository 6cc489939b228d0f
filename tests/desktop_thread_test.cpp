// The desktop machine between its threads: the intro's thread waits on the
// real retrace grid, presents and reads keys while a display thread answers
// the window, takes the pictures, types and presses the close button. Also
// built under ThreadSanitizer (tests/tsan).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "desktop_machine.h"
#include "monotonic_clock.h"
#include "picture/frame_buffer.h"

namespace {

using namespace std::chrono_literals;
using vexil::host::DesktopMachine;

struct IntroSide {
    int frames = 0;
    bool sawKey = false;
};

// The intro's calls in their order: mode 13h, frames until a key waits (at
// most `maxFrames`), two reads, text mode, the message, the end.
void playIntro(DesktopMachine& machine, int maxFrames, IntroSide& side) {
    auto frame = std::make_unique<vexil::FrameBuffer>();
    machine.setVideoMode(vexil::VideoMode::kGraphics320x200);
    for (; side.frames < maxFrames; ++side.frames) {
        frame->pixels[static_cast<std::size_t>(side.frames) % vexil::kScreenBytes] = 7;
        machine.waitRetraceEnd();
        machine.present(*frame);
        if (machine.keyWaiting()) {
            side.sawKey = true;
            break;
        }
    }
    machine.readKey();
    machine.readKey();
    machine.setVideoMode(vexil::VideoMode::kText80x25);
    machine.printMessage("bye$");
    machine.exitToDos(0);
    machine.introFinished();
}

// The display thread's side: answer the window, take every new picture, and
// do `act` once `actAfter` pictures have been seen.
template <typename Act>
int runDisplay(DesktopMachine& machine, int actAfter, Act act) {
    vexil::host::ScreenPicture picture;
    std::uint64_t serial = 0;
    int pictures = 0;
    bool acted = false;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!machine.finished() && std::chrono::steady_clock::now() < deadline) {
        if (machine.wantsWindow()) machine.windowReady(true);
        if (machine.screen().takeIfNewer(serial, picture)) ++pictures;
        if (!acted && pictures >= actAfter) {
            act();
            acted = true;
        }
        std::this_thread::sleep_for(1ms);
    }
    return pictures;
}

TEST(DesktopThreads, KeystrokesFromTheDisplayEndTheRun) {
    vexil::host::SystemMonotonicClock clock;
    DesktopMachine machine({}, clock, 0ns, [] {});
    IntroSide side;
    std::thread intro([&] { playIntro(machine, 100000, side); });
    const int pictures = runDisplay(machine, 20, [&] {
        EXPECT_TRUE(machine.pushKeystroke(1));
        EXPECT_TRUE(machine.pushKeystroke(2));
    });
    intro.join();
    EXPECT_TRUE(machine.finished());
    EXPECT_TRUE(side.sawKey);
    EXPECT_GE(side.frames, 19);
    EXPECT_GE(pictures, 10);
    EXPECT_EQ(machine.console().screenText(), "bye\n");
    EXPECT_EQ(machine.exitCode(), 0);
}

TEST(DesktopThreads, TheCloseButtonHurriesTheIntroToItsEnd) {
    vexil::host::SystemMonotonicClock clock;
    DesktopMachine machine({}, clock, 0ns, [] {});
    IntroSide side;
    std::thread intro([&] { playIntro(machine, 100000, side); });
    std::chrono::steady_clock::time_point closed;
    runDisplay(machine, 10, [&] {
        closed = std::chrono::steady_clock::now();
        machine.hurry();
    });
    intro.join();
    const auto took = std::chrono::steady_clock::now() - closed;
    EXPECT_TRUE(machine.finished());
    EXPECT_TRUE(side.sawKey);  // a keystroke is always waiting once hurried
    EXPECT_LT(took, 1s);
    EXPECT_EQ(machine.exitCode(), 0);
}

// The display thread pauses: the intro's thread stops at its next wait for a
// retrace, no picture comes while paused, and the intro's clock has not moved
// when the pause ends.
TEST(DesktopThreads, APauseStopsTheIntrosThreadAndItsTime) {
    vexil::host::SystemMonotonicClock clock;
    DesktopMachine machine({}, clock, 0ns, [] {});
    IntroSide side;
    const auto began = std::chrono::steady_clock::now();
    std::thread intro([&] { playIntro(machine, 100000, side); });
    std::uint64_t serial = 0;
    int framesAtPause = 0;
    runDisplay(machine, 10, [&] {
        machine.pause();
        const std::uint16_t ticks = machine.tickCount();
        std::this_thread::sleep_for(50ms);  // a frame under way may still finish
        vexil::host::ScreenPicture picture;
        machine.screen().takeIfNewer(serial, picture);
        const std::uint64_t held = serial;
        std::this_thread::sleep_for(400ms);  // seven ticks of the PC's timer
        EXPECT_FALSE(machine.screen().takeIfNewer(serial, picture));
        EXPECT_EQ(serial, held);
        EXPECT_EQ(machine.tickCount(), ticks);
        framesAtPause = side.frames;  // the intro's thread is waiting, so this is no race
        machine.resume();
        std::this_thread::sleep_for(100ms);
        EXPECT_TRUE(machine.pushKeystroke(1));
        EXPECT_TRUE(machine.pushKeystroke(2));
    });
    intro.join();
    const double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const auto stats = machine.refreshStats();
    const double introTime = std::chrono::duration<double>(stats.last - stats.first).count();
    EXPECT_TRUE(side.sawKey);
    EXPECT_GT(side.frames, framesAtPause);  // it went on after the pause
    // The intro's own time left the pause out.
    EXPECT_LT(introTime, real - 0.35);
}

}  // namespace
