// A fixed set of headless runs whose every output file must stay the same to
// the byte while the host around the intro is rearranged: traces, dumps,
// WAVs, screenshots and the farewell on stdout.
//
// The sizes and CRC-32s below were taken from a Release build of the tree as
// it stood before the host was split into its rooms: each run in a fresh
// folder, then `python3 -c "import zlib; print('%08x' %
// zlib.crc32(open(F,'rb').read()))"` for each file F. A change that means to
// alter the intro's pictures, texts or music (a new font, a new song, an
// emulator's gain) changes them on purpose: run the set again with that
// change, look at what changed, and take the new figures. A failure prints
// the figures the build made, ready to paste.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

using vexil::testing::readFile;
using vexil::testing::runVexil;
using vexil::testing::tempPath;

struct OutputFile {
    std::string name;  // "out" is what the run printed on stdout
    std::size_t size;
    std::uint32_t crc;
};

struct GoldenRun {
    std::string what;
    std::string arguments;  // {DIR} stands for the run's folder
    std::vector<OutputFile> files;
};

// The farewell with a sound card.
constexpr std::uint32_t kFarewellCrc = 0x8294f3f7;

const std::vector<GoldenRun>& goldenRuns() {
    static const std::vector<GoldenRun> runs = {
        {"everything, default emulator",
         "--headless --keys=700,900 --trace={DIR}/a.trace --dump={DIR}/a.dump --wav={DIR}/a.wav "
         "--screenshot=300:{DIR}/a.png",
         {{"a.trace", 92002, 0x04c55700},
          {"a.dump", 46441524, 0x56ea2582},
          {"a.wav", 2465572, 0xc1742bc4},
          {"a.png", 4719, 0x52c27592},
          {"out", 72, kFarewellCrc}}},
        {"a start tick, the default key script, a dump range, an upscaled screenshot",
         "--headless --start-tick=40000 --trace={DIR}/b.trace --dump={DIR}/b.dump --dump-from=100 --dump-to=400 "
         "--screenshot=350:{DIR}/b.png --screenshot-size=640x400",
         {{"b.trace", 575339, 0x5aec6a76},
          {"b.dump", 19496372, 0x43ae129e},
          {"b.png", 9631, 0x3c2636fb},
          {"out", 72, kFarewellCrc}}},
        {"Ken's emulator",
         "--headless --keys=500,620 --opl=ken --wav={DIR}/c.wav --trace={DIR}/c.trace",
         {{"c.trace", 67017, 0x18a2cd8b}, {"c.wav", 1698520, 0x10358384}, {"out", 72, kFarewellCrc}}},
        {"no sound card",
         "--headless --no-card --trace={DIR}/d.trace --dump={DIR}/d.dump --wav={DIR}/d.wav",
         {{"d.trace", 235, 0xf7228bc9},
          {"d.dump", 0, 0x00000000},
          {"d.wav", 44, 0x96c49c9d},
          {"out", 154, 0x2bf49114}}},
        {"the close button at refresh 200",
         "--headless --quit-at=200 --keys=700,900 --trace={DIR}/e.trace --wav={DIR}/e.wav "
         "--screenshot=150:{DIR}/e.png",
         {{"e.trace", 26764, 0xc6e4c7d0},
          {"e.wav", 547936, 0xbdae7c55},
          {"e.png", 4901, 0xb2164734},
          {"out", 72, kFarewellCrc}}},
        {"words in the command tail, detection skipped",
         "--headless --trace={DIR}/f.trace --dump={DIR}/f.dump --dump-from=40 --dump-to=260 N hello world",
         {{"f.trace", 568543, 0xe5b02519}, {"f.dump", 12695312, 0x9f8029e1}, {"out", 72, kFarewellCrc}}},
    };
    return runs;
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

std::uint32_t crcOf(const std::string& bytes) {
    uLong crc = crc32(0L, Z_NULL, 0);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::size_t n = std::min<std::size_t>(bytes.size() - done, 1u << 30);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data() + done), static_cast<uInt>(n));
        done += n;
    }
    return static_cast<std::uint32_t>(crc);
}

TEST(GoldenRuns, EveryOutputFileIsTheSameToTheByte) {
    int index = 0;
    for (const GoldenRun& run : goldenRuns()) {
        const std::string dir = tempPath("golden" + std::to_string(index++));
        std::filesystem::create_directories(dir);
        const auto result = runVexil(replaceAll(run.arguments, "{DIR}", dir));
        ASSERT_EQ(result.exitCode, 0) << run.what << ": " << result.err;
        EXPECT_EQ(result.err, "") << run.what;
        for (const OutputFile& file : run.files) {
            const std::string bytes = file.name == "out" ? result.out : readFile(dir + "/" + file.name);
            char made[64];
            std::snprintf(made, sizeof made, "{\"%s\", %zu, 0x%08x}", file.name.c_str(), bytes.size(), crcOf(bytes));
            EXPECT_EQ(bytes.size(), file.size) << run.what << ": this build made " << made;
            EXPECT_EQ(crcOf(bytes), file.crc) << run.what << ": this build made " << made;
        }
    }
}

}  // namespace
