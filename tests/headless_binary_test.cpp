// The built vexil binary, run as a user would.
#include <gtest/gtest.h>

#include <algorithm>

#include "host/version.h"
#include "test_support.h"

namespace {

using vexil::testing::readFile;
using vexil::testing::runVexil;
using vexil::testing::tempPath;

// The key at refresh 100 ends the running phase and the closing frames last until 180. The key of
// refresh 120 is already waiting by then, so the farewell does not hold the run up.
TEST(HeadlessBinary, RunsToTheFarewellAndExitsZero) {
    const auto r = runVexil("--headless --keys=100,120");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Call Quenmordale BBS [031]555-0147\nSysop:Drimsa\nCoded by: Vesko Corvane\n");
    EXPECT_EQ(r.err, "");
}

// No key script is given because this path never reads a key. The words that make run searches for
// are taken from the Makefile itself, so the message and the Makefile cannot drift apart.
TEST(HeadlessBinary, NoCardPrintsTheMessageAndExitsZero) {
    const auto r = runVexil("--headless --no-card");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.substr(0, 5), "Oeps,");
    // `make run` looks for these words to tell a newcomer about ARGS=N.
    const std::string makefile = vexil::testing::readFile(VEXIL_SOURCE_DIR "/Makefile");
    const std::string key = "NO_CARD_MESSAGE = ";
    const std::size_t at = makefile.find(key);
    ASSERT_NE(at, std::string::npos);
    const std::string words = makefile.substr(at + key.size(), makefile.find('\n', at) - at - key.size());
    // An empty string is found in any text, so without this length check a blank setting in the
    // Makefile would pass the search below.
    EXPECT_GT(words.size(), 10u);
    EXPECT_NE(r.out.find(words), std::string::npos) << words;
}

// Two runs differ only in their output paths, so the traces and dumps must agree byte for byte.
// The first dump is then taken apart record by record.
TEST(HeadlessBinary, TraceAndDumpAreTheSameOnEveryRun) {
    const std::string args = "--headless --keys=90,200 --start-tick=65500 --dump-from=150 --dump-to=170";
    const auto a = runVexil(args + " --trace=" + tempPath("a.trace") + " --dump=" + tempPath("a.dump"));
    const auto b = runVexil(args + " --trace=" + tempPath("b.trace") + " --dump=" + tempPath("b.dump"));
    ASSERT_EQ(a.exitCode, 0) << a.err;
    ASSERT_EQ(b.exitCode, 0) << b.err;
    EXPECT_EQ(readFile(tempPath("a.trace")), readFile(tempPath("b.trace")));
    const std::string dump = readFile(tempPath("a.dump"));
    EXPECT_TRUE(dump == readFile(tempPath("b.dump")));
    // Refreshes 150..170 are presented (closing frames 91..170), and the
    // second read begins to wait at 170 with the end screen up: the credits
    // alone, typed onto the cleared screen in the same palette.
    constexpr std::size_t kRecord = 4 + 768 + 64000;
    // A record is a 4-byte refresh number, 256 colours of 3 bytes and 320 x 200 pixels. Refreshes
    // 150 to 170 give 21 records and the end screen adds one. The checks below read just the low
    // byte of the number, enough for values under 256.
    ASSERT_EQ(dump.size(), 22 * kRecord);
    EXPECT_EQ(static_cast<unsigned char>(dump[0]), 150);
    EXPECT_EQ(static_cast<unsigned char>(dump[20 * kRecord]), 170);
    EXPECT_EQ(static_cast<unsigned char>(dump[21 * kRecord]), 170);
    EXPECT_TRUE(dump.substr(20 * kRecord + 4, 768) == dump.substr(21 * kRecord + 4, 768));
    const std::string endScreen = dump.substr(21 * kRecord + 4 + 768, 64000);
    // Everything drawn must lie in 66..79, which is 64 plus the font's 2..15; any leftover of the
    // running picture in another colour would fail here.
    EXPECT_TRUE(std::all_of(endScreen.begin(), endScreen.end(), [](char c) {
        const auto pixel = static_cast<unsigned char>(c);
        return pixel == 0 || (pixel >= 66 && pixel <= 79);
    }));
    // A wholly black screen would satisfy the check above, so at least one pixel has to be lit.
    EXPECT_TRUE(std::any_of(endScreen.begin(), endScreen.end(), [](char c) { return c != 0; }));
}

// The second read waits from refresh 146 to 400, yet the dump gains a single record for it, not
// one per refresh. No --dump-to is given, so the size check would show any extra record.
TEST(HeadlessBinary, TheDumpHoldsTheScreenWhileTheFarewellWaits) {
    const auto r = runVexil("--headless --keys=66,400 --dump-from=146 --dump=" + tempPath("wait.dump"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string dump = readFile(tempPath("wait.dump"));
    // The last closing frame is presented at refresh 146 (66 + 80); the second
    // record is the end screen, dumped when the second read begins to wait.
    constexpr std::size_t kRecord = 4 + 768 + 64000;
    ASSERT_EQ(dump.size(), 2 * kRecord);
    EXPECT_EQ(static_cast<unsigned char>(dump[0]), 146);
    EXPECT_EQ(static_cast<unsigned char>(dump[kRecord]), 146);
}

TEST(HeadlessBinary, BadInputExitsTwoWithOneLine) {
    const std::string cases[] = {
        "--headless --bogus",
        "--headless --keys=5,3",
        "--headless --keys=100",                       // the farewell's second read has no key
        "--headless --keys=1,2 --trace=/nonexistent-dir/t.txt",
        "--headless --keys=1,2 --dump=/nonexistent-dir/d.bin",
        "--volume=13",
        "--volume=-6dB",
        "--filter=tv",
    };
    // Exit status 2 and the program's prefix are compared; the wording of each reason is left
    // free.
    for (const auto& args : cases) {
        const auto r = runVexil(args);
        EXPECT_EQ(r.exitCode, 2) << args;
        EXPECT_EQ(r.err.rfind("vexil: ", 0), 0u) << args << ": " << r.err;
    }
}

// Runs just the cases whose host was left out of this build, and skips the test when there are
// none. The error must name the build option that switched the host off, in exactly one line.
TEST(HeadlessBinary, AHostThatIsNotBuiltInSaysSo) {
    if (VEXIL_HAS_DESKTOP && VEXIL_HAS_RECORDING) GTEST_SKIP() << "this vexil has every host";
    struct Case {
        bool builtIn;
        std::string arguments;
        std::string option;
    };
    const Case cases[] = {
        {VEXIL_HAS_DESKTOP, "", "VEXIL_DESKTOP"},  // the desktop is the default host
        {VEXIL_HAS_RECORDING, "--record=" + tempPath("small.mp4"), "VEXIL_RECORDING"},
    };
    for (const Case& c : cases) {
        if (c.builtIn) continue;
        const auto r = runVexil(c.arguments);
        EXPECT_EQ(r.exitCode, 2) << c.arguments;
        EXPECT_EQ(r.err.rfind("vexil: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find("is not built into this vexil"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.option + "=OFF"), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.out, "");
    }
    // Holds in either build: the recording case is refused or not run at all, so no file appears.
    // It relies on readFile giving an empty string for a missing file.
    EXPECT_TRUE(readFile(tempPath("small.mp4")).empty());
}

TEST(HeadlessBinary, HelpAndVersion) {
    const auto help = runVexil("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--headless"), std::string::npos);
    const auto version = runVexil("--version");
    EXPECT_EQ(version.exitCode, 0);
    // The whole output is compared, so nothing may be printed besides the name, the version and
    // one newline.
    EXPECT_EQ(version.out, std::string("vexil ") + vexil::host::kVersion + "\n");
}

}  // namespace
