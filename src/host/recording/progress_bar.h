#pragma once
// One line on a terminal that tells how far a recording has come: frames done
// of the expected total, speed as a multiple of real time, and the time left.
// It fits an 80-column terminal and is redrawn in place.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "host/system/terminal.h"

namespace vexil::host {

class ProgressBar {
public:
    // What the terminal on the other end takes: None draws nothing.
    using Terminal = TerminalKind;

    // The longest line drawn: one column short of 80, so that the cursor
    // never wraps.
    static constexpr std::size_t kMaxColumns = 79;

    // `secondsPerFrame` turns frames into the recording's own time.
    ProgressBar(std::FILE* out, Terminal terminal, std::uint64_t expectedFrames, double secondsPerFrame);

    // Redraws at most ten times a second.
    void update(std::uint64_t framesDone);
    // The last state, and the line ended.
    void finish(std::uint64_t framesDone);
    // Ends a line that was drawn, so that whatever comes next starts afresh.
    void abandon();

    // The line for a state, without the carriage return.
    static std::string line(std::uint64_t done, std::uint64_t expected, double realTimeMultiple, double secondsLeft);

    // What redraws `line` over one of `drawnColumns` columns.
    static std::string redraw(const std::string& line, std::size_t drawnColumns, Terminal terminal);

private:
    void draw(std::uint64_t framesDone);

    std::FILE* out_;
    Terminal terminal_;
    std::uint64_t expected_;
    double secondsPerFrame_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastDraw_;
    bool drawn_ = false;
    std::size_t drawnColumns_ = 0;
};

}  // namespace vexil::host
