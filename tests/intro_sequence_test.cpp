// Whole runs of the intro on the virtual machine, read back through the trace.
#include <gtest/gtest.h>

#include <algorithm>

#include "spine_support.h"

namespace {

using vexil::testing::runIntro;

// Searching backwards from position 0 can match only at the start, so the rest of the line is
// never scanned.
bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// The trace without the page hold's clock reads, which depend on the texts.
std::vector<std::string> withoutTickCounts(const std::vector<std::string>& trace) {
    // Keeps the order of the remaining lines, which lets a test step through them one by one.
    std::vector<std::string> out;
    std::copy_if(trace.begin(), trace.end(), std::back_inserter(out),
                 [](const std::string& l) { return !startsWith(l, "MachineServices::tickCount"); });
    return out;
}

// Counts matching lines from index from to the end; from must not exceed the trace's length.
std::size_t countFrom(const std::vector<std::string>& t, std::size_t from, const std::string& prefix) {
    return static_cast<std::size_t>(std::count_if(t.begin() + static_cast<std::ptrdiff_t>(from), t.end(),
                                                  [&](const std::string& l) { return startsWith(l, prefix); }));
}

// Steps through the complete trace with one index, so an extra, missing or swapped call shows up
// at its line. The keys at 100 and 200 make every phase long enough to be seen, including the wait
// in the farewell.
TEST(IntroSequence, PhasesRunInOrder) {
    const auto run = runIntro({100, 200});
    const auto t = withoutTickCounts(run.trace);
    std::size_t i = 0;
    // Uses up one trace line per call. The index is shared with the t[i++] checks below, so both
    // kinds of check must stay in the order of the run.
    auto expect = [&](const std::string& line) {
        ASSERT_LT(i, t.size());
        EXPECT_EQ(t[i], line) << "line " << i;
        ++i;
    };
    expect("MachineServices::maskInterrupts");
    expect("MachineServices::commandTail 0");
    expect("MusicPlayer::detect found");
    expect("MusicPlayer::start");
    expect("MachineServices::setVideoMode 19");
    // The flash: register 0 from white to black, one level per refresh.
    for (int level = 63; level >= 0; --level) {
        // Level 63 falls on refresh 1 and level 0 on refresh 64, so the flash takes 64 refreshes
        // and the running phase starts at 65.
        expect("MachineServices::waitRetraceEnd " + std::to_string(64 - level));
        const std::string l = std::to_string(level);
        expect("MachineServices::setDacColour 0 " + l + " " + l + " " + l);
    }
    // Lines that end in a checksum are matched up to it, which pins the call and its arguments but
    // leaves the palette contents free.
    ASSERT_TRUE(startsWith(t[i++], "MachineServices::setDacBlock 64 144 crc="));
    ASSERT_TRUE(startsWith(t[i++], "MachineServices::setDacBlock 0 192 crc="));
    // Running frames until the one that ends with the keystroke of refresh 100.
    for (int r = 65; r <= 100; ++r) {
        expect("MachineServices::waitRetraceEnd " + std::to_string(r));
        ASSERT_TRUE(startsWith(t[i++], "MachineServices::present crc="));
        // The key is looked at once per frame, after the picture is presented. The frame that sees
        // it is therefore still shown, making 36 running frames for refreshes 65 to 100.
        expect(r == 100 ? "MachineServices::keyWaiting 1" : "MachineServices::keyWaiting 0");
    }
    // Exactly 80 closing frames, no key looked at.
    for (int r = 101; r <= 180; ++r) {
        expect("MachineServices::waitRetraceEnd " + std::to_string(r));
        ASSERT_TRUE(startsWith(t[i++], "MachineServices::present crc="));
    }
    // keyWaiting only looks and leaves the keystroke in place, so the first readKey takes the one
    // from refresh 100. The second waits for refresh 200 while the music fades.
    expect("MusicPlayer::fadeOut");
    expect("MachineServices::readKey");
    expect("MachineServices::readKey");
    expect("MusicPlayer::stop");
    expect("MachineServices::setVideoMode 3");
    ASSERT_TRUE(startsWith(t[i++], "MachineServices::printMessage 1489 crc="));
    expect("MachineServices::unmaskInterrupts");
    expect("MachineServices::exitToDos 0");
    // Nothing may follow exitToDos.
    EXPECT_EQ(i, t.size());
    EXPECT_EQ(run.machine->refresh(), 200u);  // the second read waited for its key
    EXPECT_EQ(run.machine->exitCode(), 0);
}

// The key of refresh 0 stays in the buffer through the flash, where no key is looked at. The first
// running frame, refresh 65, finds it; 80 closing frames lead to 145, and the second read then
// waits until 300.
TEST(IntroSequence, AKeyTypedAheadEndsTheRunningPhaseAfterItsFirstFrame) {
    const auto run = runIntro({0, 300});
    const auto& t = run.trace;
    const auto firstKey = std::find(t.begin(), t.end(), "MachineServices::keyWaiting 1");
    ASSERT_NE(firstKey, t.end());
    EXPECT_EQ(countFrom(t, 0, "MachineServices::keyWaiting"), 1u);
    EXPECT_EQ(std::count(t.begin(), t.end(), "MachineServices::waitRetraceEnd 65"), 1);
    EXPECT_EQ(countFrom(t, 0, "MachineServices::present"), 1u + 80u);
    EXPECT_EQ(run.machine->refresh(), 300u);
}

// Both runs finish at 100 + 80 = 180, the refresh of the last closing frame, because the second
// read finds its key already there and lets no time pass.
TEST(IntroSequence, TwoKeysWaitingEndTheFarewellAtOnce) {
    // Both reads return at once: the music stops right after the end screen,
    // long before the fade is over.
    const auto both = runIntro({100, 100});
    EXPECT_EQ(both.machine->refresh(), 180u);
    // A keystroke made during the closing phase is taken by the second read.
    const auto duringClosing = runIntro({100, 150});
    EXPECT_EQ(duringClosing.machine->refresh(), 180u);
    for (const auto* run : {&both, &duringClosing}) {
        const auto& t = run->trace;
        const auto fade = std::find(t.begin(), t.end(), "MusicPlayer::fadeOut");
        ASSERT_NE(fade, t.end());
        EXPECT_EQ(*(fade + 1), "MachineServices::readKey");
        EXPECT_EQ(*(fade + 2), "MachineServices::readKey");
        EXPECT_EQ(*(fade + 3), "MusicPlayer::stop");
        // 36 running frames, refreshes 65 to 100, and the 80 closing ones: a key pressed while
        // closing does not cut that phase short.
        EXPECT_EQ(countFrom(t, 0, "MachineServices::present"), 36u + 80u);
    }
}

TEST(IntroSequence, WithoutACardTheMessageStandsOnTheClearedConsole) {
    const auto run = runIntro({}, {}, /*cardPresent=*/false);
    const std::vector<std::string> expected = {
        "MachineServices::maskInterrupts",
        "MachineServices::commandTail 0",
        "MusicPlayer::detect not found",
        "MachineServices::setVideoMode 3",
        run.trace.size() > 4 ? run.trace[4] : "",
        "MachineServices::unmaskInterrupts",
        "MachineServices::exitToDos 0",
    };
    EXPECT_EQ(run.trace, expected);
    EXPECT_TRUE(startsWith(run.trace[4], "MachineServices::printMessage 158 crc="));
    EXPECT_EQ(run.machine->console().screenText(),
              "Oeps, no adlib compatible sound card found, or you have a Gravis Ultrasound.\n"
              "If you still want to see this intro, type: VEXIL N   to scip sounddetection.\n");
    EXPECT_EQ(run.machine->console().cursorRow(), 2);
    EXPECT_EQ(run.machine->console().cursorColumn(), 0);
    EXPECT_EQ(run.machine->videoMode(), vexil::VideoMode::kText80x25);
    EXPECT_EQ(run.machine->exitCode(), 0);
}

// The tail is 2 characters for the one letter, as DOS keeps the blank in front of it. The trace
// goes straight from the tail to MusicPlayer::start, and a lower-case n is enough.
TEST(IntroSequence, TheOptionLetterSkipsDetectionEvenWithoutACard) {
    const auto run = runIntro({70, 71}, {"n"}, /*cardPresent=*/false);
    EXPECT_EQ(run.trace[1], "MachineServices::commandTail 2");
    EXPECT_EQ(run.trace[2], "MusicPlayer::start");
    EXPECT_EQ(std::count(run.trace.begin(), run.trace.end(), "MusicPlayer::detect not found"), 0);
    EXPECT_EQ(run.trace.back(), "MachineServices::exitToDos 0");
}

// The cursor is checked apart from the text because it does not rest after the last line: three
// lines are printed, yet it stands on row 18.
TEST(IntroSequence, TheFarewellLeavesTheCursorAtRow18Column40) {
    const auto run = runIntro({66, 67});
    const auto& console = run.machine->console();
    EXPECT_EQ(console.screenText(),
              "Call Quenmordale BBS [031]555-0147\n"
              "Sysop:Drimsa\n"
              "Coded by: Vesko Corvane\n");
    EXPECT_EQ(console.cursorRow(), 18);
    EXPECT_EQ(console.cursorColumn(), 40);
}

// With one key, the first read uses it up and the second has nothing to come. Throwing ends such a
// run, which would otherwise wait for a key forever.
TEST(IntroSequence, AReadKeyTheScriptCannotAnswerEndsTheRun) {
    EXPECT_THROW(runIntro({100}), vexil::host::KeyScriptExhausted);
    EXPECT_THROW(runIntro({}), vexil::host::KeyScriptExhausted);  // the running phase itself
}

// The traces are compared whole, clock reads included, so the tick counter must also repeat
// exactly from its given start.
TEST(IntroSequence, TheSameArgumentsGiveTheSameTrace) {
    const auto a = runIntro({400, 500}, {"x"}, true, 65530);
    const auto b = runIntro({400, 500}, {"x"}, true, 65530);
    EXPECT_EQ(a.trace, b.trace);
}

}  // namespace
