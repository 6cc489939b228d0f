#include "host/system/end_signals.h"

#include <pthread.h>

#include <atomic>
#include <csignal>

namespace vexil::host {

namespace {

std::atomic<bool> endRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the flag is set from a signal handler");

extern "C" void requestEnd(int) { endRequested.store(true); }

struct sigaction oldInt {};
struct sigaction oldTerm {};

sigset_t endSet() {
    sigset_t set{};
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

}  // namespace

EndSignals::EndSignals() {
    endRequested.store(false);
    struct sigaction action {};
    action.sa_handler = requestEnd;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &oldInt);
    sigaction(SIGTERM, &action, &oldTerm);
}

EndSignals::~EndSignals() {
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGTERM, &oldTerm, nullptr);
}

bool EndSignals::requested() { return endRequested.load(); }

void EndSignals::blockHere() {
    const sigset_t set = endSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void EndSignals::unblockHere() {
    const sigset_t set = endSet();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

}  // namespace vexil::host
