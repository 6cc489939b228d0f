#pragma once
// --captions=FILE.vtt: the typed pages as WebVTT captions, for people who
// cannot see the screen and for the sites that index what a video says. A
// page's cue runs from the refresh its first character appears to the one
// that shows it wiped (or the text gone when the closing phase begins); the
// end screen's credits are the last cue.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/system/output_file.h"
#include "host/vm/headless_run.h"

namespace vexil::host {

// Each page's lines as the screen shows them: capitals, "." as the star it
// draws, a byte the font lacks as the blank it types, no blank lines, no
// spaces at either end.
std::vector<std::string> captionPages();
std::string endScreenCaption();

// "00:01:02.345"
std::string webVttTime(double seconds);

struct Caption {
    double from, to;  // seconds into the run
    std::string text;
};

// Finds the cues from the screen, refresh by refresh. Text that appears after
// the refresh of the first key is the end screen.
class CaptionCues {
public:
    explicit CaptionCues(std::uint64_t firstKey);
    // Called once a refresh, as a recording takes its pictures: the k-th call
    // sees the screen of picture k, shown at k refreshes into the run. Gives
    // the cue that this refresh ends.
    std::optional<Caption> refresh(const VideoMemory& screen);
    // The cue still standing when the run ends.
    std::optional<Caption> end();

private:
    Caption cueUntil(double seconds);

    std::vector<std::string> pages_;
    std::uint64_t firstKey_;
    std::uint64_t refreshes_ = 0;
    std::size_t nextPage_ = 0;
    std::optional<double> cueStart_;
    bool endScreen_ = false;
};

// --captions=FILE.vtt beside a run.
class CaptionTrack final : public HeadlessRunObserver {
public:
    CaptionTrack(const std::string& path, bool force, std::uint64_t firstKey);

    void runStarting(ScreenView screen) override { screen_.emplace(screen); }
    void refreshSamples(std::uint64_t refresh, std::span<const std::int16_t> interleavedStereo) override;
    void runEnding() override;
    std::vector<OutputFile*> outputs() override { return {&file_}; }

private:
    void write(const Caption& cue);

    OutputFile file_;
    CaptionCues cues_;
    std::optional<ScreenView> screen_;
};

}  // namespace vexil::host
