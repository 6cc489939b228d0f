/*
 * Shows a recording's progress on one terminal line that is overwritten in place. update limits
 * how often it redraws and finish always draws; both go through draw, which works out speed and
 * time left from the time since construction. The text comes from line and the control characters
 * around it from redraw, two static functions that touch no state. drawn_ and drawnColumns_
 * remember what is on the terminal until abandon ends the line.
 */
#include "progress_bar.h"

#include <algorithm>
#include <cmath>

namespace vexil::host {

namespace {

constexpr int kBarWidth = 20;
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

// Rounds before splitting, so 59.6 s gives 1:00 and not 0:60. There are no hours: 3600 s reads
// 60:00. The clamp also keeps llround within range.
std::string minutesAndSeconds(double seconds) {
    const long long whole = std::llround(std::clamp(seconds, 0.0, 1e9));
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    return text;
}

}  // namespace

// lastDraw_ starts one interval in the past so that the first update draws at once. It is computed
// from start_, which therefore has to stay declared before it.
ProgressBar::ProgressBar(std::FILE* out, Terminal terminal, std::uint64_t expectedFrames, double secondsPerFrame)
    : out_(out),
      terminal_(terminal),
      expected_(expectedFrames),
      secondsPerFrame_(secondsPerFrame),
      start_(std::chrono::steady_clock::now()),
      lastDraw_(start_ - kRedrawInterval) {}

std::string ProgressBar::line(std::uint64_t done, std::uint64_t expected, double realTimeMultiple,
                              double secondsLeft) {
    // The estimate may fall short (a key script that ends later than it
    // seemed); the bar then stays full.
    expected = std::max(expected, done);
    // After the line above, zero means that both counts are zero; the bar is then full and the
    // division is avoided.
    const double fraction = expected == 0 ? 1.0 : static_cast<double>(done) / static_cast<double>(expected);
    // Rounds down, so the bar fills only at the end: 3 of 8 frames is 7.5 cells, drawn as 7, and
    // 37%.
    const int filled = static_cast<int>(fraction * kBarWidth);
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.resize(kBarWidth, '.');
    char text[256];
    std::snprintf(text, sizeof text, "recording [%s] %3d%%  %llu/%llu frames  %.1fx  %s left", bar.c_str(),
                  static_cast<int>(fraction * 100), static_cast<unsigned long long>(done),
                  static_cast<unsigned long long>(expected), std::clamp(realTimeMultiple, 0.0, 99999.0),
                  minutesAndSeconds(secondsLeft).c_str());
    std::string result = text;
    // Only absurd figures make it longer; a cut line still never wraps.
    if (result.size() > kMaxColumns) result.resize(kMaxColumns);
    return result;
}

void ProgressBar::draw(std::uint64_t framesDone) {
    const auto now = std::chrono::steady_clock::now();
    const double elapsed = std::chrono::duration<double>(now - start_).count();
    const double recorded = static_cast<double>(framesDone) * secondsPerFrame_;
    const double multiple = elapsed > 0 ? recorded / elapsed : 0.0;
    // The counts are unsigned, so passing the estimate must not reach the subtraction, which would
    // wrap round.
    const double framesLeft = framesDone < expected_ ? static_cast<double>(expected_ - framesDone) : 0.0;
    // Assumes the average pace so far goes on: 500 of 1500 frames in 5 s leaves 1000 * 5 / 500 =
    // 10 s. With no frame done there is no pace, and 0:00 is shown.
    const double secondsLeft = framesDone == 0 ? 0.0 : framesLeft * elapsed / static_cast<double>(framesDone);
    const std::string text = line(framesDone, expected_, multiple, secondsLeft);
    std::fputs(redraw(text, drawnColumns_, terminal_).c_str(), out_);
    std::fflush(out_);
    lastDraw_ = now;
    drawn_ = true;
    drawnColumns_ = text.size();
}

std::string ProgressBar::redraw(const std::string& line, std::size_t drawnColumns, Terminal terminal) {
    std::string text = "\r" + line;
    if (terminal == Terminal::Ansi) {
        text += "\033[K";  // clears what a longer line before left behind
    } else if (line.size() < drawnColumns) {
        // Without an erase sequence, spaces cover the old tail: 60 columns over 64 need 4.
        text.append(drawnColumns - line.size(), ' ');
    }
    return text;
}

void ProgressBar::update(std::uint64_t framesDone) {
    if (terminal_ == Terminal::None) return;
    if (std::chrono::steady_clock::now() - lastDraw_ < kRedrawInterval) return;
    draw(framesDone);
}

void ProgressBar::finish(std::uint64_t framesDone) {
    if (terminal_ == Terminal::None) return;
    // Skips the interval check, so the final counts are shown even right after an update.
    draw(framesDone);
    abandon();
}

void ProgressBar::abandon() {
    // Does nothing if no line is open, so a call after finish prints no second newline.
    if (!drawn_) return;
    std::fputc('\n', out_);
    std::fflush(out_);
    drawn_ = false;
    // The next line starts on an empty row and needs no padding.
    drawnColumns_ = 0;
}

}  // namespace vexil::host
