// The keystrokes a run gets without --keys, checked against the trace of the
// run they make: the page holds are the streaks of frames that read the clock.
#include <gtest/gtest.h>

#include <sstream>

#include "default_key_script.h"
#include "spine_support.h"

namespace {

using vexil::host::defaultKeyScript;
using vexil::host::makeCommandTail;

struct TracedRun {
    int holdsEnded = 0;               // before the running phase ended
    std::uint64_t lastRunning = 0;    // the refresh of the frame that saw the key
    bool lastFrameReadClock = false;  // whether that frame read the clock
    std::uint64_t endScreen = 0;      // the refresh when the farewell first reads a key
};

TracedRun traceOf(const std::vector<std::string>& trace) {
    TracedRun run;
    std::uint64_t refresh = 0;
    bool clockRead = false;
    bool inHold = false;
    for (const std::string& line : trace) {
        std::istringstream words(line);
        std::string call;
        words >> call;
        if (call == "MachineServices::waitRetraceEnd") {
            if (clockRead) {
                inHold = true;
            } else if (inHold) {
                inHold = false;
                ++run.holdsEnded;
            }
            run.lastFrameReadClock = clockRead;
            clockRead = false;
            words >> refresh;
        } else if (call == "MachineServices::tickCount") {
            clockRead = true;
        } else if (call == "MachineServices::keyWaiting" && line.back() == '1') {
            run.lastRunning = refresh;
            break;
        }
    }
    for (const std::string& line : trace) {
        if (line.rfind("MachineServices::waitRetraceEnd ", 0) == 0) refresh = std::stoull(line.substr(32));
        if (line == "MachineServices::readKey") {
            run.endScreen = refresh;
            break;
        }
    }
    return run;
}

TEST(DefaultKeyScript, EveryPageOnceThenSixSecondsOfTheEndScreen) {
    for (const std::uint16_t startTick : {0, 65500}) {  // a hold across the clock's wrap too
        SCOPED_TRACE(startTick);
        const auto script = defaultKeyScript(makeCommandTail({}), startTick, true);
        ASSERT_EQ(script.size(), 2u);
        const auto run = vexil::testing::runIntro(script, {}, true, startTick);
        const TracedRun traced = traceOf(run.trace);
        EXPECT_EQ(traced.lastRunning, script[0]);
        if (traced.holdsEnded < 10) {
            // Texts without ten page ends in two minutes: the key comes then.
            EXPECT_EQ(script[0], vexil::host::kLatestFirstKey);
        } else {
            EXPECT_EQ(traced.holdsEnded, 10);
            EXPECT_FALSE(traced.lastFrameReadClock) << "the first frame after the tenth hold";
        }
        // 6 s are 420.5 refreshes; the key comes at the end of the 421st.
        EXPECT_EQ(script[1], traced.endScreen + 421);
        EXPECT_TRUE(run.machine->exited());
    }
}

TEST(DefaultKeyScript, NoKeysWhenTheRunEndsForWantOfACard) {
    EXPECT_TRUE(defaultKeyScript(makeCommandTail({}), 0, false).empty());
    EXPECT_EQ(defaultKeyScript(makeCommandTail({"N"}), 0, false).size(), 2u);
}

}  // namespace
