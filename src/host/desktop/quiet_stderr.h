#pragma once
// Keeps the chatter of the libraries under SDL (libwayland looking for a
// compositor, ALSA looking for a card) off stderr while SDL probes for a
// display or an audio output: what failed is reported by vexil itself, in
// one line.
#include <fcntl.h>
#include <unistd.h>

namespace vexil::host {

class QuietStderr {
public:
    QuietStderr() : saved_(dup(STDERR_FILENO)) {
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
    }
    ~QuietStderr() {
        if (saved_ >= 0) {
            dup2(saved_, STDERR_FILENO);
            close(saved_);
        }
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_;
};

}  // namespace vexil::host
