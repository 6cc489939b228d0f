#pragma once
// The signals that end a run, and the one place that knows how this system
// delivers signals. The first one presses the window's close
// button: the intro hurries to its farewell and every file is completed. A
// second one ends the process at once, after removing the temporary files,
// unless the outputs are being put in place: then it waits until they all
// are (or all are put back), so that a run never leaves some new and some old.
#include <csignal>

namespace vexil::host {

// Every signal whose default is to end the process and that may be caught:
// HUP, INT, QUIT, TERM, USR1, USR2, ALRM, VTALRM, PROF, XCPU (a CPU time
// limit), POLL, PWR and the real-time ones. A crash (SEGV, ABRT, ...) is not
// one of them. Ignores SIGPIPE and SIGXFSZ instead, so that a closed pipe
// or a file size limit is an ordinary write error with a reason. Call before
// anything else starts.
void installEndSignals();

// A first end signal came.
bool endSignalled();

// Threads started from the calling thread between these two calls never take
// the end signals, so they all come to the thread that looks.
void blockEndSignalsHere();
void unblockEndSignalsHere();

// While one lives, an end signal meant for this thread waits (and then comes
// at once), so that a step the removal of temporary files must see whole,
// such as creating one and noting it, is never cut in two.
class EndSignalsDeferred {
public:
    EndSignalsDeferred();
    ~EndSignalsDeferred();
    EndSignalsDeferred(const EndSignalsDeferred&) = delete;
    EndSignalsDeferred& operator=(const EndSignalsDeferred&) = delete;

private:
    sigset_t before_;
};

// Between these two calls a second end signal waits; the second call ends the
// process by it, if one came. Not nested; one thread at a time. When the
// process is already ending by a signal in another thread, the first call
// does not return.
void holdEndAtOnce();
void releaseEndAtOnce();

// For what cannot be survived (the display gone): the temporary files are
// removed, `line` goes to stderr and the process ends with `code`, at once.
// Async-signal-safe.
[[noreturn]] void endAtOnce(const char* line, int code);

}  // namespace vexil::host
