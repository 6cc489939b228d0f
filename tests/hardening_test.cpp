// Every way to end a run, hostile command lines and key floods.
#include <gtest/gtest.h>

#include <algorithm>

#include "spine_support.h"

namespace {

using vexil::testing::runVexilArgs;

const std::string kFarewell = "Call Quenmordale BBS [031]555-0147\nSysop:Drimsa\nCoded by: Vesko Corvane\n";

// A run whose first key comes at refresh 2000: the running phase types and
// holds pages until then; closing 2001..2080; the second read waits.
TEST(Hardening, TheCloseButtonEndsEveryPhaseNormally) {
    struct Case {
        const char* phase;
        std::uint64_t quitAt;
    };
    const Case cases[] = {
        {"before start-up", 0},          {"opening flash", 30},        {"running, typing the first page", 100},
        {"running, holding a page", 400}, {"closing phase", 2040},      {"farewell, second read", 2500},
    };
    for (const auto& c : cases) {
        const auto r = runVexilArgs({"--headless", "--keys=2000,3000", "--quit-at=" + std::to_string(c.quitAt)});
        EXPECT_EQ(r.exitCode, 0) << c.phase << ": " << r.err;
        EXPECT_EQ(r.out, kFarewell) << c.phase;
        EXPECT_EQ(r.err, "") << c.phase;
    }
}

TEST(Hardening, AfterTheCloseButtonTimeStandsStillAndTheMusicStops) {
    vexil::host::VirtualMachineConfig config;
    config.keys = {};  // no keys at all: the close button alone ends the run
    config.quitAt = 500;
    config.tracePath = vexil::testing::tempPath("quit.trace");
    auto machine = std::make_unique<vexil::host::VirtualMachine>(config);
    auto music = std::make_unique<vexil::host::VirtualMusicPlayer>(machine->trace(), true);
    vexil::IntroSequence intro(*machine, *music);
    intro.run();
    machine->finish();
    EXPECT_EQ(machine->refresh(), 500u);
    EXPECT_EQ(music->state(), vexil::host::VirtualMusicPlayer::State::Idle);
    const auto trace = vexil::testing::splitLines(vexil::testing::readFile(config.tracePath));
    // The frame that ends at refresh 500 sees a key; 80 closing frames follow.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "MachineServices::waitRetraceEnd 500"), 81);
    EXPECT_EQ(trace.back(), "MachineServices::exitToDos 0");
}

TEST(Hardening, NastyCommandTailsRunLikeDos) {
    std::vector<std::string> thousands(5000, "n");
    const std::vector<std::pair<const char*, std::vector<std::string>>> tails = {
        {"empty word", {""}},
        {"126 characters", {std::string(125, 'x')}},
        {"10,000 characters", {std::string(10000, 'N')}},
        {"non-ASCII", {"\xc3\xa9t\xc3\xa9"}},
        {"invalid UTF-8", {"\xff\xfe\x80"}},
        {"control characters", {"\x01\x1b[2J\r\n\t"}},
        {"thousands of words", thousands},
        {"words that look like options after --", {"--", "--bogus", "-x"}},
    };
    for (const auto& [what, words] : tails) {
        std::vector<std::string> args = {"--headless", "--keys=66,67"};
        args.insert(args.end(), words.begin(), words.end());
        const auto r = runVexilArgs(args);
        EXPECT_EQ(r.exitCode, 0) << what << ": " << r.err;
        EXPECT_EQ(r.out, kFarewell) << what;
    }
}

TEST(Hardening, NastyHostOptionsAreRefusedWithOneLine) {
    const std::vector<std::vector<std::string>> cases = {
        {"--headless", "--frobnicate"},
        {"--headless", "--keys=1", "--keys=2"},
        {"--headless", "--keys"},
        {"--headless", "--keys=", "--start-tick=99999"},
        {"--headless", "--keys=9,8"},
        {"--headless", "--keys=1000000000000"},
        {"--headless", "--keys=1,2", "--quit-at=abc"},
        {"--headless", "--keys=1,2", "--trace="},
        {"--headless", std::string("--\xff\x01\n")},
        {"--headless", "--keys=" + std::string(100000, '1')},
    };
    for (const auto& args : cases) {
        const auto r = runVexilArgs(args);
        EXPECT_EQ(r.exitCode, 2) << args.back();
        ASSERT_EQ(r.err.rfind("vexil: ", 0), 0u) << args.back();
        const std::string first = r.err.substr(0, r.err.find('\n'));
        EXPECT_TRUE(std::all_of(first.begin(), first.end(), [](char ch) { return ch >= 0x20 && ch < 0x7f; }))
            << first;
        // The reason and a pointer to the help, not the whole usage after it.
        EXPECT_EQ(r.err.substr(r.err.find('\n') + 1), "Try 'vexil --help'.\n") << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST(Hardening, KeyFloodsTakeTwoKeystrokesAndDropTheRest) {
    // 10,000 keystrokes in one refresh: the buffer keeps 15, the running phase
    // ends at its first frame and the farewell reads two at once.
    std::vector<std::uint64_t> flood(10000, 70);
    const auto run = vexil::testing::runIntro(flood);
    EXPECT_EQ(run.machine->refresh(), 70u + 80u);
    EXPECT_EQ(std::count(run.trace.begin(), run.trace.end(), "MachineServices::keyWaiting 1"), 1);

    // A key held on auto-repeat, one keystroke every refresh from the start.
    std::vector<std::uint64_t> held;
    for (std::uint64_t r = 0; r < 100000; ++r) held.push_back(r);
    const auto repeat = vexil::testing::runIntro(held);
    EXPECT_EQ(repeat.machine->refresh(), 65u + 80u);
    EXPECT_EQ(repeat.trace.back(), "MachineServices::exitToDos 0");
}

}  // namespace
