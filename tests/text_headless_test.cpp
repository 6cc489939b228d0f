// The page cycle as the whole intro runs it on the virtual machine: the hold
// read from the trace, the pages read back from the screen dumps.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include "host/vm/virtual_machine.h"
#include "test_support.h"
#include "text/intro_texts.h"
#include "text/typewriter.h"

namespace {

using namespace vexil;
using vexil::testing::readFile;
using vexil::testing::runVexil;
using vexil::testing::tempPath;

// The tick count the typewriter read in each refresh of a run (a read
// belongs to the frame that ends with the next retrace wait).
std::map<std::uint64_t, std::uint16_t> tickReads(const std::string& trace) {
    std::map<std::uint64_t, std::uint16_t> reads;
    std::istringstream in(trace);
    std::uint64_t refresh = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string call;
        std::uint64_t value = 0;
        words >> call >> value;
        if (call == "MachineServices::waitRetraceEnd") refresh = value;
        if (call == "MachineServices::tickCount") reads[refresh + 1] = static_cast<std::uint16_t>(value);
    }
    return reads;
}

struct Hold {
    std::uint64_t first = 0, last = 0;
    std::uint16_t startTick = 0, endTick = 0;
};

// Runs of consecutive refreshes that read the clock: the page holds.
std::vector<Hold> holds(const std::map<std::uint64_t, std::uint16_t>& reads) {
    std::vector<Hold> out;
    for (const auto& [refresh, tick] : reads) {
        if (out.empty() || refresh != out.back().last + 1) out.push_back({refresh, refresh, tick, tick});
        out.back().last = refresh;
        out.back().endTick = tick;
    }
    return out;
}

struct DumpRecord {
    std::uint32_t refresh = 0;
    std::vector<std::uint8_t> screen;
};

std::vector<DumpRecord> readDump(const std::string& path) {
    const std::string data = readFile(path);
    constexpr std::size_t kRecord = 4 + 768 + kScreenBytes;
    std::vector<DumpRecord> records;
    for (std::size_t at = 0; at + kRecord <= data.size(); at += kRecord) {
        DumpRecord r;
        for (int i = 3; i >= 0; --i) r.refresh = (r.refresh << 8) | static_cast<std::uint8_t>(data[at + static_cast<std::size_t>(i)]);
        r.screen.assign(data.begin() + static_cast<std::ptrdiff_t>(at + 772), data.begin() + static_cast<std::ptrdiff_t>(at + kRecord));
        records.push_back(std::move(r));
    }
    return records;
}

// The typewriter's registers in frame rows 0..99 (the stars and the band
// draw with others).
std::vector<std::uint8_t> textOf(const std::vector<std::uint8_t>& screen) {
    std::vector<std::uint8_t> text(screen.begin(), screen.begin() + TextLayer::kBytes);
    for (std::uint8_t& b : text) {
        if (b < 66 || b > 79) b = 0;
    }
    return text;
}

// Page n (from 1) of the loop, typed alone on an empty layer.
std::vector<std::uint8_t> pageLayer(int n) {
    auto machine = std::make_unique<host::VirtualMachine>(host::VirtualMachineConfig{});
    auto layer = std::make_unique<TextLayer>();
    Typewriter typewriter(*layer, *machine);
    typewriter.reset(IntroPages);
    std::vector<std::uint8_t> page;
    for (int i = 0; i < n; ++i) {
        page.assign(TextLayer::kBytes, 0);
        typewriter.pen = {};
        while (typewriter.step(page) != TextControl::kEndOfPage) {
        }
    }
    return page;
}

std::vector<std::uint8_t> endScreen() {
    auto machine = std::make_unique<host::VirtualMachine>(host::VirtualMachineConfig{});
    auto layer = std::make_unique<TextLayer>();
    Typewriter typewriter(*layer, *machine);
    typewriter.reset(EndScreenText);
    std::vector<std::uint8_t> screen(kScreenBytes, 0);
    while (typewriter.step(screen) != TextControl::kEndOfText) {
    }
    return screen;
}

bool hasNoText(const std::vector<std::uint8_t>& text) {
    return std::all_of(text.begin(), text.end(), [](std::uint8_t b) { return b == 0; });
}

// Started close to the top of the 16-bit tick count, the first hold runs
// across its wrap to 0.
constexpr const char* kStartTick = "--start-tick=65451";

struct PageCycleRun : ::testing::Test {
    static std::vector<Hold> runHolds;

    static void SetUpTestSuite() {
        const std::string trace = tempPath("page-cycle.trace");
        const auto r = runVexil(std::string("--headless ") + kStartTick + " --keys=1500,1700 --trace=" + trace);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        runHolds = holds(tickReads(readFile(trace)));
    }
};
std::vector<Hold> PageCycleRun::runHolds;

TEST_F(PageCycleRun, EveryHoldLastsNinetyTicksAcrossTheWrapToo) {
    ASSERT_GE(runHolds.size(), 3u);
    const Hold& first = runHolds.front();
    EXPECT_GT(first.startTick, first.endTick) << "the first hold should cross the wrap of the tick count";
    for (std::size_t i = 0; i + 1 < runHolds.size(); ++i) {  // the last may be cut off by the key
        SCOPED_TRACE("hold " + std::to_string(i + 1));
        const Hold& h = runHolds[i];
        EXPECT_EQ(static_cast<std::uint16_t>(h.endTick - h.startTick), 90);
        EXPECT_GT(h.last - h.first, 300u) << "90 ticks are about 346 refreshes";
    }
    // Page 2 takes 69 frames of typing between the first two holds.
    EXPECT_EQ(runHolds[1].first - runHolds[0].last, 69u);
}

TEST_F(PageCycleRun, FrameInWhichTheHoldEndsStillShowsThePage) {
    ASSERT_FALSE(runHolds.empty());
    const std::uint64_t last = runHolds.front().last;
    const std::string dump = tempPath("hold-end.dump");
    const auto r = runVexil(std::string("--headless ") + kStartTick + " --keys=1500,1700 --dump=" + dump +
                            " --dump-from=" + std::to_string(last) + " --dump-to=" + std::to_string(last + 1));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto records = readDump(dump);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_TRUE(textOf(records[0].screen) == pageLayer(1)) << "refresh " << records[0].refresh;
    // Page 2 opens with a newline: its first frame shows no text at all.
    EXPECT_TRUE(hasNoText(textOf(records[1].screen))) << "refresh " << records[1].refresh;
}

TEST_F(PageCycleRun, RunEndingWhilePageThreeIsHeldShowsItThenTheCredits) {
    ASSERT_GE(runHolds.size(), 3u);
    const std::uint64_t key = (runHolds[2].first + runHolds[2].last) / 2;
    const std::string dump = tempPath("page-three.dump");
    const auto r = runVexil(std::string("--headless ") + kStartTick + " --keys=" + std::to_string(key) + "," +
                            std::to_string(key + 300) + " --dump=" + dump + " --dump-from=" + std::to_string(key) +
                            " --dump-to=" + std::to_string(key + 80));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto records = readDump(dump);
    ASSERT_GE(records.size(), 2u);
    const std::vector<std::uint8_t> page3 = pageLayer(3);
    EXPECT_FALSE(hasNoText(page3));
    EXPECT_TRUE(textOf(records.front().screen) == page3) << "refresh " << records.front().refresh;
    // The closing phase drops the text at once; the screen left up while the
    // intro waits for the last key is the end screen, all of it.
    EXPECT_TRUE(hasNoText(textOf(records[1].screen)));
    EXPECT_TRUE(records.back().screen == endScreen()) << "refresh " << records.back().refresh;
}

}  // namespace
