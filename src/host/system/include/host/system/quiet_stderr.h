#pragma once
// Keeps the chatter of the libraries under SDL (libwayland looking for a
// compositor, ALSA looking for a card) off stderr while SDL probes for a
// display or an audio output: what failed is reported by vexil itself, in
// one line.
namespace vexil::host {

class QuietStderr {
public:
    QuietStderr();
    ~QuietStderr();
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_;  // the real stderr, or -1
};

}  // namespace vexil::host
