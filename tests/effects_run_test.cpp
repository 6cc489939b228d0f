// Whole headless runs of the built binary with the effects moving: the same
// screens on every run, and screenshots that show exactly what was presented.
#include <gtest/gtest.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "host/pc/vga_palette.h"
#include "png_decode.h"
#include "spine_support.h"
#include "test_support.h"

namespace {

using vexil::testing::decodePngFile;
using vexil::testing::readFile;
using vexil::testing::runVexil;
using vexil::testing::splitLines;
using vexil::testing::tempPath;

constexpr std::size_t kRecord = 4 + 768 + 64000;

std::vector<std::string> presentLines(const std::string& trace) {
    std::vector<std::string> lines;
    for (const std::string& line : splitLines(trace)) {
        if (line.rfind("MachineServices::present ", 0) == 0) lines.push_back(line);
    }
    return lines;
}

TEST(EffectsRun, PresentedScreensAreTheSameOnEveryRunAndKeepMoving) {
    const auto a = runVexil("--headless --keys=300,400 --trace=" + tempPath("fx-a.trace"));
    const auto b = runVexil("--headless --keys=300,400 --trace=" + tempPath("fx-b.trace"));
    ASSERT_EQ(a.exitCode, 0) << a.err;
    ASSERT_EQ(b.exitCode, 0) << b.err;
    const auto first = presentLines(readFile(tempPath("fx-a.trace")));
    EXPECT_EQ(first, presentLines(readFile(tempPath("fx-b.trace"))));
    // Refreshes 65..300 running, then 80 closing frames: the stars and the
    // band move in every one of them.
    ASSERT_EQ(first.size(), 236u + 80u);
    EXPECT_EQ(std::set<std::string>(first.begin(), first.end()).size(), first.size());
}

// A dump record (refresh, palette, screen) as the RGB a display shows.
std::vector<std::uint8_t> recordRgb(const std::string& record) {
    std::vector<std::uint8_t> rgb;
    for (std::size_t i = 0; i < 64000; ++i) {
        const auto reg = static_cast<std::uint8_t>(record[4 + 768 + i]);
        for (int c = 0; c < 3; ++c) {
            rgb.push_back(vexil::host::widenComponent(static_cast<std::uint8_t>(record[4 + reg * 3 + c])));
        }
    }
    return rgb;
}

TEST(EffectsRun, AScreenshotIsThePresentedScreenThroughThePalette) {
    const std::string png = tempPath("running.png");
    const std::string dump = tempPath("running.dump");
    const auto r =
        runVexil("--headless --keys=400,500 --screenshot=300:" + png + " --dump-from=300 --dump-to=300 --dump=" + dump);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string record = readFile(dump);
    ASSERT_EQ(record.size(), kRecord);

    const auto picture = decodePngFile(png);
    EXPECT_EQ(picture.width, 320);
    EXPECT_EQ(picture.height, 200);
    EXPECT_TRUE(picture.rgb == recordRgb(record));

    // Stars above the band, the band over rows 120..199.
    const std::string screen = record.substr(4 + 768);
    int stars = 0;
    for (std::size_t i = 0; i < 120 * 320; ++i) stars += static_cast<std::uint8_t>(screen[i]) >= 80;
    EXPECT_GT(stars, 10);
    for (std::size_t i = 120 * 320; i < 64000; ++i) ASSERT_LE(static_cast<std::uint8_t>(screen[i]), 63) << i;
}

TEST(EffectsRun, ARefreshWithoutAPresentShowsWhatStandsOnTheScreen) {
    // The closing phase ends at refresh 180; at 250 the farewell waits for
    // its key with the end screen up.
    const std::string png = tempPath("waiting.png");
    const std::string dump = tempPath("waiting.dump");
    const auto r = runVexil("--headless --keys=100,300 --screenshot=250:" + png + " --dump-from=180 --dump=" + dump);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The last closing frame's present, then the screen as the wait began.
    const std::string records = readFile(dump);
    ASSERT_EQ(records.size(), 2 * kRecord);
    const std::string record = records.substr(kRecord);
    EXPECT_TRUE(decodePngFile(png).rgb == recordRgb(record));
}

TEST(EffectsRun, BadScreenshotRequestsExitTwoAndLeaveNoFile) {
    const std::string png = tempPath("never.png");
    const std::string cases[] = {
        "--headless --keys=100,120 --screenshot=300",
        "--headless --keys=100,120 --screenshot=x:" + png,
        "--headless --keys=100,120 --screenshot=300:",
        "--headless --keys=100,120 --screenshot=300:/nonexistent-dir/x.png",
        "--headless --keys=100,120 --screenshot=100000:" + png,  // after the run's end
        "--headless --no-card --screenshot=1:" + png,             // never a graphics screen
    };
    for (const auto& args : cases) {
        const auto r = runVexil(args);
        EXPECT_EQ(r.exitCode, 2) << args;
        EXPECT_EQ(r.err.rfind("vexil: ", 0), 0u) << args << ": " << r.err;
        EXPECT_NE(access(png.c_str(), F_OK), 0) << args;
    }
}

}  // namespace
