/*
 * Counts end signals in an atomic that endSignalled reads, and ends the process from within the
 * handler when a second one comes. installEndSignals fills the signal set that the block and
 * unblock calls use, so it has to run before them.
 */
#include "host/system/end_signals.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <initializer_list>

#include "host/system/temporary_files.h"

namespace vexil::host {

namespace {

std::atomic<int> signalsSeen{0};
static_assert(std::atomic<int>::is_always_lock_free, "counted in a signal handler");
sigset_t taken;

extern "C" void endRequested(int signal) {
    // fetch_add gives the count before this signal: 0 for the first, which is only counted.
    if (signalsSeen.fetch_add(1) == 0) return;
    // The second: no more waiting.
    removeTemporaryFiles();
    // A signal is blocked while its handler runs, so it is unblocked for raise to end the process
    // by the default action. Otherwise _exit reports it, as 130 for SIGINT (128 + 2).
    std::signal(signal, SIG_DFL);
    sigset_t just;
    sigemptyset(&just);
    sigaddset(&just, signal);
    sigprocmask(SIG_UNBLOCK, &just, nullptr);
    raise(signal);
    _exit(128 + signal);
}

}  // namespace

void installEndSignals(bool desktop) {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    sigemptyset(&taken);
    for (const int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&taken, s);
    if (desktop) sigaddset(&taken, SIGQUIT);
    struct sigaction action {};
    action.sa_handler = endRequested;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s = 1; s < NSIG; ++s) {
        if (sigismember(&taken, s) == 1) sigaction(s, &action, nullptr);
    }
}

bool endSignalled() { return signalsSeen.load(std::memory_order_relaxed) > 0; }

void blockEndSignalsHere() { pthread_sigmask(SIG_BLOCK, &taken, nullptr); }

void unblockEndSignalsHere() { pthread_sigmask(SIG_UNBLOCK, &taken, nullptr); }

void endAtOnce(const char* line, int code) {
    removeTemporaryFiles();
    const ssize_t ignored = write(STDERR_FILENO, line, std::strlen(line));
    (void)ignored;
    _exit(code);
}

}  // namespace vexil::host
