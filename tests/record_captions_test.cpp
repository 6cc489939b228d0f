// The typed pages as a recording's subtitle track, read back with FFmpeg's
// own tools as a player or a video site would.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

using vexil::testing::runVexil;
using vexil::testing::tempPath;

// Runs the command in a shell and returns what it prints. Its exit status is dropped, but stderr
// is joined to the text, so a tool's error message shows up in the comparisons below.
std::string output(const std::string& command) {
    std::string text;
    if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
        pclose(pipe);
    }
    return text;
}

struct Cue {
    // In seconds from the start of the track.
    double from, to;
    std::string text;
};

// WebVTT as the sidecar has it (hh:mm:ss.mmm) or as ffmpeg writes it (mm:ss.mmm).
std::vector<Cue> cuesOf(const std::string& vtt) {
    std::vector<Cue> cues;
    // Groups 1 to 3 are the start, 4 to 6 the end, 7 the text: every line up to the next blank
    // one, each with its newline.
    const std::regex cue(R"((?:(\d\d):)?(\d\d):(\d\d\.\d\d\d) --> (?:(\d\d):)?(\d\d):(\d\d\.\d\d\d)\n((?:[^\n]+\n)+))");
    const auto at = [](const std::ssub_match& h, const std::ssub_match& m, const std::ssub_match& s) {
        // 01:02:03.500 gives 3600 + 120 + 3.5 = 3723.5. The hours are tested first because
        // std::stoi throws on an empty match.
        return (h.matched ? std::stoi(h) * 3600 : 0) + std::stoi(m) * 60 + std::stod(s);
    };
    for (auto it = std::sregex_iterator(vtt.begin(), vtt.end(), cue); it != std::sregex_iterator(); ++it) {
        std::string text = (*it)[7];
        // Drops the last line's newline; the pattern guarantees there is one.
        text.pop_back();
        cues.push_back({at((*it)[1], (*it)[2], (*it)[3]), at((*it)[4], (*it)[5], (*it)[6]), text});
    }
    return cues;
}

TEST(RecordCaptions, BothContainersCarryThePagesAsTheirSubtitleTrack) {
    for (const auto& [extension, codec] : {std::pair{"mkv", "webvtt"}, std::pair{"mp4", "mov_text"}}) {
        SCOPED_TRACE(extension);
        const std::string video = tempPath(std::string("captioned.") + extension);
        const std::string sidecar = tempPath(std::string("captioned-") + extension + ".vtt");
        const auto r = runVexil("--force --record=" + video + " --record-captions --record-size=320x200 --keys=700,900 "
                                "--captions=" + sidecar);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // ffprobe prints one line per subtitle stream, so equality also proves there is exactly
        // one.
        EXPECT_EQ(output("ffprobe -v error -select_streams s -show_entries stream=codec_name -of csv=p=0 '" + video + "'"),
                  std::string(codec) + "\n");
        // Converted back to WebVTT, so that one parser reads both containers and the sidecar.
        const auto track = cuesOf(output("ffmpeg -v error -nostdin -i '" + video + "' -map 0:s -f webvtt -"));
        const auto file = cuesOf(vexil::testing::readFile(sidecar));
        ASSERT_EQ(file.size(), 3u) << "two pages, the second cut off, and the end screen";
        // Must stop here on a mismatch, as the loop indexes both lists by the same i.
        ASSERT_EQ(track.size(), file.size());
        for (std::size_t i = 0; i < file.size(); ++i) {
            EXPECT_EQ(track[i].text, file[i].text) << i;
            // Matroska shifts every stream by the video encoder's delay alike.
            EXPECT_NEAR(track[i].from, file[i].from, 0.03) << i;
            // A shift common to both ends cancels out: 10.020 to 12.020 lasts as long as 10.000 to
            // 12.000. Hence the tighter bound.
            EXPECT_NEAR(track[i].to - track[i].from, file[i].to - file[i].from, 0.002) << i;
        }
    }
}

TEST(RecordCaptions, TheExactRecordingHasNoSubtitleTrack) {
    const std::string video = tempPath("uncaptioned.mp4");
    const auto r = runVexil("--force --record=" + video + " --record-size=320x200 --keys=100,200");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Without a subtitle stream ffprobe has no line to print.
    EXPECT_EQ(output("ffprobe -v error -select_streams s -show_entries stream=codec_name -of csv=p=0 '" + video + "'"),
              "");
}

}  // namespace
