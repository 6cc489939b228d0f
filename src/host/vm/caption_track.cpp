/*
 * Turns the typed text streams into caption pages, times them by watching the screen, and writes
 * them as WebVTT. Each refreshSamples() call hands the screen to CaptionCues, which opens a cue
 * when text registers show up among the pixels and closes it when they are gone. The words come
 * from the streams and only the times from the screen, so pages are matched to cues by order
 * alone. runStarting() must come before the first refresh, and runEnding() writes out a cue still
 * open before it closes the file.
 */
#include "host/vm/caption_track.h"

#include <cstdio>

#include "machine/pc_timing.h"
#include "text/font.h"
#include "text/intro_texts.h"

namespace vexil::host {

namespace {

// The typewriter's palette registers (ball ornaments and strokes), which no
// other drawing uses, in the rows its layer covers.
constexpr std::uint8_t kFirstTextRegister = 66;
constexpr std::uint8_t kLastTextRegister = 79;
constexpr std::size_t kTextRows = 100;

constexpr const char* kStar = "\u2605";

// One pixel in registers 66 to 79 within rows 0 to 99 is enough; the scan stops at the first.
bool showsText(const VideoMemory& video) {
    for (std::size_t i = 0; i < kTextRows * 320; ++i) {
        if (video.pixels[i] >= kFirstTextRegister && video.pixels[i] <= kLastTextRegister) return true;
    }
    return false;
}

std::string trimmed(const std::string& line) {
    const std::size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    // For "  AB " first is 2 and the last non-space is 3, so the length is 3 - 2 + 1 = 2.
    return line.substr(first, line.find_last_not_of(' ') - first + 1);
}

// The stream's pages as captions; the end screen's text is one page that
// ends with the end of the text.
template <std::size_t N>
std::vector<std::string> captionsOf(const std::array<std::uint8_t, N>& stream) {
    std::vector<std::string> pages;
    std::string page, line;
    const auto endLine = [&] {
        // Blank lines are dropped because an empty line inside a WebVTT cue would end it.
        if (const std::string text = trimmed(line); !text.empty()) {
            if (!page.empty()) page += '\n';
            page += text;
        }
        line.clear();
    };
    for (const std::uint8_t b : stream) {
        if (b == TextControl::kEndOfText) {
            endLine();
            if (!page.empty()) pages.push_back(page);
            break;
        }
        if (b == TextControl::kNewline) {
            endLine();
        } else if (b == TextControl::kEndOfPage) {
            endLine();
            // Pushed even when empty, so that page numbers keep in step with the stream; only the
            // rest before the end of text is dropped when empty.
            pages.push_back(page);
            page.clear();
        } else if (Charset::position(b) == Font::kBlankCell || b == ' ') {
            line += ' ';
        } else if (b == '.') {
            line += kStar;
        } else {
            line += static_cast<char>(b >= 'a' && b <= 'z' ? b - 'a' + 'A' : b);
        }
    }
    return pages;
}

}  // namespace

std::vector<std::string> captionPages() { return captionsOf(IntroPages); }

std::string endScreenCaption() { return captionsOf(EndScreenText).at(0); }

std::string webVttTime(double seconds) {
    // Rounded to whole milliseconds before the split, so that 59.9996 carries over into
    // 00:01:00.000 and never shows as 60 seconds.
    const auto ms = static_cast<std::uint64_t>(seconds * 1000 + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%02llu:%02llu:%02llu.%03llu", static_cast<unsigned long long>(ms / 3'600'000),
                  static_cast<unsigned long long>(ms / 60'000 % 60), static_cast<unsigned long long>(ms / 1000 % 60),
                  static_cast<unsigned long long>(ms % 1000));
    return text;
}

CaptionCues::CaptionCues(std::uint64_t firstKey) : pages_(captionPages()), firstKey_(firstKey) {}

std::optional<Caption> CaptionCues::refresh(const VideoMemory& screen) {
    // The first call stands for time 0; from here on refreshes_ is one more than this picture's
    // number.
    const double now = static_cast<double>(refreshes_++) * kRefreshSeconds;
    const bool text = showsText(screen);
    if (text && !cueStart_) {
        cueStart_ = now;
        // Decided once, as the cue opens. With firstKey_ 100, picture 99 gives 100 > 100, a page,
        // and picture 100 gives 101 > 100, the end screen.
        endScreen_ = refreshes_ > firstKey_;
    } else if (!text && cueStart_) {
        return cueUntil(now);
    }
    return std::nullopt;
}

std::optional<Caption> CaptionCues::end() {
    if (!cueStart_) return std::nullopt;
    // The last picture lasts a full refresh: after ten calls it began at 9 refreshes and the cue
    // ends at 10.
    return cueUntil(static_cast<double>(refreshes_) * kRefreshSeconds);
}

Caption CaptionCues::cueUntil(double seconds) {
    // The pages start over after the last one, and the end screen does not use up a page.
    Caption cue{*cueStart_, seconds, endScreen_ ? endScreenCaption() : pages_[nextPage_++ % pages_.size()]};
    cueStart_.reset();
    return cue;
}

CaptionTrack::CaptionTrack(const std::string& path, bool force, std::uint64_t firstKey)
    : file_(path, force), cues_(firstKey) {
    // The size less one keeps the terminating zero out of the file.
    static constexpr char kHeader[] = "WEBVTT\n";
    file_.write(kHeader, sizeof kHeader - 1);
}

void CaptionTrack::refreshSamples(std::uint64_t, std::span<const std::int16_t>) {
    if (const auto cue = cues_.refresh(screen_->video)) write(*cue);
}

void CaptionTrack::write(const Caption& cue) {
    // The leading newline makes the blank line that WebVTT needs between the header or the
    // previous cue and this one.
    std::string text = "\n";
    text += webVttTime(cue.from);
    text += " --> ";
    text += webVttTime(cue.to);
    text += '\n';
    text += cue.text;
    text += '\n';
    file_.write(text.data(), text.size());
}

void CaptionTrack::runEnding() {
    if (const auto cue = cues_.end()) write(*cue);
    file_.close();
}

}  // namespace vexil::host
