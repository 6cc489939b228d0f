// The virtual machine's sound: --wav writes the whole run, placed by
// virtual time, the same bytes on every run.
#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "host/audio/opl_music.h"
#include "machine/pc_timing.h"
#include "music_signal.h"
#include "test_support.h"

namespace vexil::host {
namespace {

using vexil::testing::readFile;
using vexil::testing::runVexil;
using vexil::testing::tempPath;

std::uint32_t le32(const std::string& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}
std::uint16_t le16(const std::string& b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

// The samples of refreshes [from, to) of a 48 kHz stereo WAV's data.
std::vector<std::int16_t> refreshesOf(const std::string& wav, std::uint64_t from, std::uint64_t to) {
    const std::uint64_t a = framesAtRefresh(from, kMusicSampleRate) * 2;
    const std::uint64_t b = framesAtRefresh(to, kMusicSampleRate) * 2;
    std::vector<std::int16_t> out(b - a);
    std::memcpy(out.data(), wav.data() + 44 + 2 * a, 2 * out.size());  // little-endian host
    return out;
}

TEST(HeadlessWav, TheWholeRunIsWrittenAlikeEveryTimeAndFadesAfterTheEndingKey) {
    constexpr std::uint64_t kEndingKey = 300;  // ends the running phase
    constexpr std::uint64_t kLastKey = 900;    // ends the program, long after the fade
    const std::string args = "--headless --keys=" + std::to_string(kEndingKey) + "," + std::to_string(kLastKey);
    const std::string first = tempPath("first.wav");
    const std::string second = tempPath("second.wav");
    ASSERT_EQ(runVexil(args + " --wav=" + first).exitCode, 0);
    ASSERT_EQ(runVexil(args + " --wav=" + second).exitCode, 0);
    const std::string wav = readFile(first);
    EXPECT_TRUE(wav == readFile(second)) << "two runs gave different sound";

    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(le32(wav, 4), wav.size() - 8);
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(le16(wav, 20), 1);  // PCM
    EXPECT_EQ(le16(wav, 22), 2);
    EXPECT_EQ(le32(wav, 24), kMusicSampleRate);
    EXPECT_EQ(le16(wav, 34), 16);
    EXPECT_EQ(wav.substr(36, 4), "data");
    // Every refresh up to the last key, and not a frame more.
    ASSERT_EQ(le32(wav, 40), 4 * framesAtRefresh(kLastKey, kMusicSampleRate));
    ASSERT_EQ(wav.size(), 44 + le32(wav, 40));

    // The fade starts after the 80 closing frames; 63 ticks are 242 refreshes.
    const double before = vexil::testing::rmsOf(refreshesOf(wav, 70, kEndingKey));
    const double after = vexil::testing::rmsOf(refreshesOf(wav, kEndingKey + 80 + 320, kLastKey));
    EXPECT_GT(before, 100.0);
    EXPECT_GE(vexil::testing::decibels(before / std::max(after, 1.0)), 20.0) << before << " against " << after;
}

// The listener's volume is a gain on the desktop's output, after the
// emulator: what the song makes, and so the WAV, is the same at any level.
TEST(HeadlessWav, TheListenersVolumeLeavesTheSongAsItIs) {
    const std::string args = "--headless --keys=200,300";
    const std::string plain = tempPath("plain.wav");
    const std::string quiet = tempPath("quiet.wav");
    const std::string loud = tempPath("loud.wav");
    ASSERT_EQ(runVexil(args + " --wav=" + plain).exitCode, 0);
    const std::string wav = readFile(plain);
    ASSERT_GT(wav.size(), 44u + 48000u);
    EXPECT_GT(vexil::testing::rmsOf(refreshesOf(wav, 70, 200)), 500.0);  // there is music to change
    // The listener's level belongs to the window: on the virtual machine it
    // is refused before any sound is made, so no WAV can carry it.
    for (const auto& [options, file] : {std::pair{" --volume=-60 --filter=crt", quiet},
                                        std::pair{" --volume=+12 --pause-on-focus-loss", loud}}) {
        const auto r = runVexil(args + options + " --wav=" + file);
        EXPECT_EQ(r.exitCode, 2) << options;
        EXPECT_EQ(r.err.rfind("vexil: option '--", 0), 0u) << r.err;
        EXPECT_TRUE(r.err.ends_with("' works only in the window, not with --headless or --record\nTry 'vexil --help'.\n"))
            << r.err;
        EXPECT_TRUE(readFile(file).empty()) << options;
    }
}

TEST(HeadlessWav, BadFileOrEmulatorEndsTheRunWithOneLine) {
    const auto unwritable = runVexil("--headless --wav=/nonexistent-dir/out.wav");
    EXPECT_EQ(unwritable.exitCode, 2);
    EXPECT_EQ(unwritable.err, "vexil: /nonexistent-dir/out.wav: No such file or directory\n");
    EXPECT_EQ(unwritable.out, "");

    const auto empty = runVexil("--headless --wav=");
    EXPECT_EQ(empty.exitCode, 2);
    EXPECT_NE(empty.err.find("'--wav' needs a file name"), std::string::npos) << empty.err;

    const auto emulator = runVexil("--headless --opl=adlib");
    EXPECT_EQ(emulator.exitCode, 2);
    EXPECT_EQ(emulator.err.substr(0, emulator.err.find('\n')),
              "vexil: bad value for --opl: 'adlib' (one of nuked, dosbox, mame, ken)");
}

}  // namespace
}  // namespace vexil::host
