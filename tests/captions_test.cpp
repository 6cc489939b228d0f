// --captions: the typed pages as WebVTT cues, timed by what the screen shows.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "host/command_line.h"
#include "host/vm/caption_track.h"
#include "machine/pc_timing.h"
#include "test_support.h"

namespace {

using vexil::testing::runVexil;
using vexil::testing::tempPath;

struct Cue {
    double from, to;
    std::string text;
};

double seconds(const std::string& t) {
    return std::stoi(t.substr(0, 2)) * 3600 + std::stoi(t.substr(3, 2)) * 60 + std::stod(t.substr(6));
}

std::vector<Cue> readCues(const std::string& vtt) {
    EXPECT_EQ(vtt.rfind("WEBVTT\n\n", 0), 0u) << vtt.substr(0, 40);
    std::vector<Cue> cues;
    const std::regex cue(R"((\d\d:\d\d:\d\d\.\d\d\d) --> (\d\d:\d\d:\d\d\.\d\d\d)\n((?:[^\n]+\n)+))");
    for (auto it = std::sregex_iterator(vtt.begin(), vtt.end(), cue); it != std::sregex_iterator(); ++it) {
        std::string text = (*it)[3];
        text.pop_back();
        cues.push_back({seconds((*it)[1]), seconds((*it)[2]), text});
    }
    return cues;
}

TEST(Captions, PagesReadAsTheScreenShowsThem) {
    const auto pages = vexil::host::captionPages();
    ASSERT_EQ(pages.size(), 10u);
    EXPECT_EQ(pages[0], "\u2605QUENMORDALE\u2605\n031 555 0147\n24 HRS A DAY\n7 DAYS A WEEK");
    EXPECT_EQ(pages[3], "\u2605THOUSANDS\u2605\nO\u2605F\n\u2605FILES ONLINE\u2605");  // blank lines dropped
    EXPECT_EQ(pages[8], "WHATCHA WAITING FOR\nCALL THIS BBS");  // "?" types as a blank cell
    EXPECT_EQ(vexil::host::endScreenCaption().rfind("CODE   \u2605 CORVANE\nDZIGN", 0), 0u);
    EXPECT_EQ(vexil::host::webVttTime(3723.4567), "01:02:03.457");
    EXPECT_EQ(vexil::host::webVttTime(0), "00:00:00.000");
}

// The default run shows every page once, then the end screen: a cue each,
// in order, one after another, each lasting at least its page hold.
TEST(Captions, EveryPageOfTheDefaultRunIsACueFromItsFirstCharacterToItsWipe) {
    const std::string file = tempPath("default.vtt");
    const auto r = runVexil("--headless --force --captions=" + file);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto cues = readCues(vexil::testing::readFile(file));
    const auto pages = vexil::host::captionPages();
    ASSERT_EQ(cues.size(), pages.size() + 1);
    constexpr double kHoldSeconds = 90 * 65536.0 / 1193182;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(cues[i].text, pages[i]) << i;
        EXPECT_GT(cues[i].to - cues[i].from, kHoldSeconds) << i;
        if (i > 0) {
            EXPECT_GT(cues[i].from, cues[i - 1].to) << i;
        }
    }
    EXPECT_EQ(cues.back().text, vexil::host::endScreenCaption());
    // After the 64 refreshes of the opening flash, one byte a frame: the first
    // line's newline and four spaces draw nothing, its star is the sixth.
    EXPECT_NEAR(cues[0].from, (64 + 6) * vexil::kRefreshSeconds, 1.5 * vexil::kRefreshSeconds);
}

// A key while a page is typed: the text vanishes as the closing phase begins.
TEST(Captions, TheClosingPhaseEndsThePageBeingTyped) {
    const std::string file = tempPath("cut.vtt");
    const auto r = runVexil("--headless --force --keys=300,400 --captions=" + file);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto cues = readCues(vexil::testing::readFile(file));
    ASSERT_EQ(cues.size(), 2u);
    EXPECT_EQ(cues[0].text, vexil::host::captionPages()[0]);
    EXPECT_NEAR(cues[0].to, 301 * vexil::kRefreshSeconds, 2 * vexil::kRefreshSeconds);
    EXPECT_EQ(cues[1].text, vexil::host::endScreenCaption());
    EXPECT_GT(cues[1].from, (300 + 80) * vexil::kRefreshSeconds);
}

TEST(Captions, TheWebPresetWritesThemBesideTheVideo) {
    using vexil::host::parseCommandLine;
    EXPECT_EQ(parseCommandLine({"--record-for=web"}).headless.captionsPath, "vexil-web.vtt");
    EXPECT_EQ(parseCommandLine({"--record-for=web", "--record=out/site.mkv"}).headless.captionsPath, "out/site.vtt");
    EXPECT_EQ(parseCommandLine({"--record-for=web", "--record=a.b/video"}).headless.captionsPath, "a.b/video.vtt");
    EXPECT_EQ(parseCommandLine({"--record-for=web", "--captions=mine.vtt"}).headless.captionsPath, "mine.vtt");
    EXPECT_EQ(parseCommandLine({"--record=exact.mp4"}).headless.captionsPath, "") << "off in the exact recording";
    EXPECT_THROW(parseCommandLine({"--captions=x.vtt"}), vexil::host::UsageError) << "the desktop has none";
}

}  // namespace
