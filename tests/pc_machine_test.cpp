// The PC that every machine shares: what a mode switch, a present, a DAC load
// and DOS's string output leave behind, which hook each one calls, and the
// BIOS count's wrap at the end of a day.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "host/pc/bios_ticks.h"
#include "host/pc/pc_machine.h"
#include "picture/frame_buffer.h"

namespace {

using vexil::host::PcMachine;
namespace VideoMode = vexil::VideoMode;

// A machine that only notes the hooks, in order.
class NotingMachine final : public PcMachine {
public:
    NotingMachine() : PcMachine(vexil::CommandTail{}) {}
    void waitRetraceEnd() override {}
    bool keyWaiting() override { return false; }
    std::uint16_t readKey() override { return 0; }
    std::uint16_t tickCount() override { return 0; }

    std::vector<std::string> calls;
    std::size_t printed = 0;

private:
    void modeSet(std::uint8_t mode) override { calls.push_back("mode " + std::to_string(mode)); }
    void screenWritten() override { calls.push_back("screen"); }
    void paletteWritten() override { calls.push_back("palette"); }
    void messagePrinted(const char*, std::size_t bytes) override {
        calls.push_back("message");
        printed = bytes;
    }
};

TEST(PcMachine, ModeThirteenClearsTheScreenAndResetsTheDac) {
    NotingMachine pc;
    pc.videoMemory().pixels.fill(7);
    pc.setDacColour(200, 1, 2, 3);
    pc.setVideoMode(VideoMode::kGraphics320x200);
    EXPECT_EQ(pc.videoMode(), VideoMode::kGraphics320x200);
    for (const auto pixel : pc.videoMemory().pixels) ASSERT_EQ(pixel, 0);
    EXPECT_EQ(pc.palette(), vexil::host::defaultMode13Palette());
    EXPECT_EQ(pc.calls, (std::vector<std::string>{"palette", "mode 19"}));
}

TEST(PcMachine, ModeThreeClearsTheTextScreenOnly) {
    NotingMachine pc;
    pc.printMessage("A>\r\nB$ignored");
    EXPECT_EQ(pc.printed, 5u);
    pc.videoMemory().pixels[5] = 9;
    pc.setVideoMode(VideoMode::kText80x25);
    EXPECT_EQ(pc.console().screenText(), "");
    EXPECT_EQ(pc.console().cursorRow(), 0);
    EXPECT_EQ(pc.videoMemory().pixels[5], 9);
    EXPECT_EQ(pc.calls, (std::vector<std::string>{"message", "mode 3"}));
}

TEST(PcMachine, PresentCopiesTheFrameAndDacLoadsShowAtOnce) {
    NotingMachine pc;
    vexil::FrameBuffer frame;
    frame.pixels[0] = 1;
    frame.pixels[63999] = 2;
    pc.present(frame);
    EXPECT_EQ(pc.videoMemory().pixels[0], 1);
    EXPECT_EQ(pc.videoMemory().pixels[63999], 2);
    const std::uint8_t triples[] = {10, 20, 30, 40, 50, 60};
    pc.setDacBlock(255, 2, triples);  // the register wraps to 0
    EXPECT_EQ(pc.palette()[255 * 3 + 2], 30);
    EXPECT_EQ(pc.palette()[0], 40);
    EXPECT_EQ(pc.calls, (std::vector<std::string>{"screen", "palette"}));
}

TEST(PcMachine, ExitToDosKeepsTheCode) {
    NotingMachine pc;
    EXPECT_FALSE(pc.exited());
    pc.exitToDos(3);
    EXPECT_TRUE(pc.exited());
    EXPECT_EQ(pc.exitCode(), 3);
}

TEST(BiosTicks, TheDayWrapsBeforeTheLowWordIsTaken) {
    using vexil::host::biosTickWord;
    using vexil::host::kBiosTicksPerDay;
    EXPECT_EQ(biosTickWord(kBiosTicksPerDay - 1), static_cast<std::uint16_t>((kBiosTicksPerDay - 1) & 0xFFFF));
    EXPECT_EQ(biosTickWord(kBiosTicksPerDay), 0);
    EXPECT_EQ(biosTickWord(kBiosTicksPerDay + 0x10005), 5);
    // One hour is 65,543 ticks: the low word has wrapped once, 7 ticks ago.
    EXPECT_EQ(vexil::host::biosTicksSince(std::chrono::hours(1)), 65543u);
    EXPECT_EQ(vexil::host::biosTicksSince(std::chrono::nanoseconds(-1)), 0u);
}

}  // namespace
