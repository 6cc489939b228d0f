#pragma once
// One line on a terminal that tells how far a recording has come: frames done
// of the expected total, speed as a multiple of real time, and the time left.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace vexil::host {

class ProgressBar {
public:
    // Shown only when `shown` (stderr is a terminal). `secondsPerFrame` turns
    // frames into the recording's own time.
    ProgressBar(std::FILE* out, bool shown, std::uint64_t expectedFrames, double secondsPerFrame);

    // Redraws at most ten times a second.
    void update(std::uint64_t framesDone);
    // The last state, and the line ended.
    void finish(std::uint64_t framesDone);
    // Ends a line that was drawn, so that an error message starts afresh.
    void abandon();

    // The line for a state, without the carriage return.
    static std::string line(std::uint64_t done, std::uint64_t expected, double realTimeMultiple, double secondsLeft);

private:
    void draw(std::uint64_t framesDone);

    std::FILE* out_;
    bool shown_;
    std::uint64_t expected_;
    double secondsPerFrame_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastDraw_;
    bool drawn_ = false;
};

}  // namespace vexil::host
