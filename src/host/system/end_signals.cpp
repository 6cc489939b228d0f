#include "host/system/end_signals.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>
#include <initializer_list>

#include "temporary_files.h"

namespace vexil::host {

namespace {

std::atomic<int> signalsSeen{0};
static_assert(std::atomic<int>::is_always_lock_free, "counted in a signal handler");
sigset_t taken;

// Whether the outputs are being put in place, or the process is already on
// its way out; both sides claim the state with one exchange, so a signal in
// another thread can never remove files while a commit swaps them.
enum Stage : int { kRunning, kCommitting, kEnding };
std::atomic<int> stage{kRunning};
std::atomic<int> heldSignal{0};

[[noreturn]] void endBy(int signal) {
    removeTemporaryFiles();
    std::signal(signal, SIG_DFL);
    sigset_t just;
    sigemptyset(&just);
    sigaddset(&just, signal);
    pthread_sigmask(SIG_UNBLOCK, &just, nullptr);
    raise(signal);
    _exit(128 + signal);
}

// Another thread is ending the process: wait for it.
[[noreturn]] void waitForTheEnd() {
    for (;;) pause();
}

extern "C" void endRequested(int signal) {
    if (signalsSeen.fetch_add(1) == 0) return;
    // The second: no more waiting, unless a commit is under way. Noted
    // before the stage is looked at, so the commit cannot miss it.
    heldSignal.store(signal);
    int expected = kRunning;
    if (stage.compare_exchange_strong(expected, kEnding)) endBy(signal);
    // kCommitting: releaseEndAtOnce ends the process. kEnding: already going.
}

}  // namespace

void installEndSignals() {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    sigemptyset(&taken);
    for (const int s : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU}) {
        sigaddset(&taken, s);
    }
#ifdef SIGPOLL
    sigaddset(&taken, SIGPOLL);
#endif
#ifdef SIGPWR
    sigaddset(&taken, SIGPWR);
#endif
#ifdef SIGSTKFLT
    sigaddset(&taken, SIGSTKFLT);
#endif
#ifdef SIGRTMIN
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) sigaddset(&taken, s);
#endif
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

EndSignalsDeferred::EndSignalsDeferred() { pthread_sigmask(SIG_BLOCK, &taken, &before_); }

EndSignalsDeferred::~EndSignalsDeferred() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

void holdEndAtOnce() {
    int expected = kRunning;
    if (!stage.compare_exchange_strong(expected, kCommitting)) waitForTheEnd();
}

void releaseEndAtOnce() {
    stage.store(kRunning);
    const int signal = heldSignal.load();
    if (signal == 0) return;
    int expected = kRunning;
    if (stage.compare_exchange_strong(expected, kEnding)) endBy(signal);
    waitForTheEnd();
}

void endAtOnce(const char* line, int code) {
    // A commit under way in another thread finishes first (it takes
    // milliseconds); a signal already ending the process wins.
    for (int expected = kRunning; !stage.compare_exchange_strong(expected, kEnding); expected = kRunning) {
        if (expected == kEnding) waitForTheEnd();
        const timespec pause{0, 1000000};
        nanosleep(&pause, nullptr);
    }
    removeTemporaryFiles();
    const ssize_t ignored = write(STDERR_FILENO, line, std::strlen(line));
    (void)ignored;
    _exit(code);
}

}  // namespace vexil::host
