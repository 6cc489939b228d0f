#pragma once
// The signals that end a run, and the one place that knows how this system
// delivers signals. The first one presses the window's close
// button: the intro hurries to its farewell and every file is completed. A
// second one ends the process at once, after removing the temporary files.
namespace vexil::host {

// SIGINT, SIGTERM and SIGHUP; on the desktop SIGQUIT too. Also ignores
// SIGPIPE and SIGXFSZ, so that a closed pipe or a file size limit is an
// ordinary write error with a reason. Call before anything else starts.
void installEndSignals(bool desktop);

// A first end signal came.
bool endSignalled();

// Threads started from the calling thread between these two calls never take
// the end signals, so they all come to the thread that looks.
void blockEndSignalsHere();
void unblockEndSignalsHere();

// For what cannot be survived (the display gone): the temporary files are
// removed, `line` goes to stderr and the process ends with `code`, at once.
// Async-signal-safe.
[[noreturn]] void endAtOnce(const char* line, int code);

}  // namespace vexil::host
