/*
 * Runs the intro's side of the desktop against the display thread. The intro's thread counts
 * refreshes on the grid, puts its screen into the mailbox and calls wake_; the display thread
 * answers with keystrokes, windowReady() and hurry(). The keyboard buffer and the window flags
 * pass between them under mutex_, which is released before each wake_ and each wait for a refresh.
 */
#include "desktop_machine.h"

namespace vexil::host {

// Refreshes are counted at both ends, so 141 of them over 2 s span 140 intervals and give 70 a
// second.
double RefreshStats::perSecond() const {
    const double seconds = std::chrono::duration<double>(last - first).count();
    return refreshes > 1 && seconds > 0 ? static_cast<double>(refreshes - 1) / seconds : 0.0;
}

DesktopMachine::DesktopMachine(CommandTail tail, MonotonicClock& clock, MonotonicClock::Nanos sinceMidnight,
                               std::function<void()> wake)
    : PcMachine(tail),
      introClock_(clock),
      grid_(introClock_),
      bios_(introClock_, sinceMidnight),
      wake_(std::move(wake)) {}

// The picture is published before the window is asked for, so that the display thread has one to
// draw as soon as it opens.
void DesktopMachine::modeSet(std::uint8_t mode) {
    if (mode == VideoMode::kGraphics320x200) {
        publish();
        if (hurrying()) return;  // no window for a run that is ending anyway
        std::unique_lock lock(mutex_);
        wantWindow_ = true;
        windowAnswered_ = false;
        lock.unlock();
        wake_();
        // The flash starts only once the window is there to show it.
        lock.lock();
        // An answer given before this lock was retaken is not lost, as the flag is tested before
        // sleeping.
        windowAnswer_.wait(lock, [&] { return windowAnswered_ || hurrying(); });
    } else {
        {
            std::lock_guard lock(mutex_);
            wantWindow_ = false;
        }
        wake_();
    }
}

void DesktopMachine::nextRefresh() {
    grid_.waitNextBoundary();
    const auto now = grid_.clock().now();
    if (stats_.refreshes == 0) stats_.first = now;
    stats_.last = now;
    ++stats_.refreshes;
}

void DesktopMachine::publish() {
    mailbox_.publish(screenMemory(), palette());
    wake_();
}

// What the intro changed without a present (the flash's register 0, the end
// screen typed straight into VideoMemory) shows from the next refresh on.
void DesktopMachine::publishIfChanged() {
    if (mailbox_.publishIfChanged(screenMemory(), palette())) wake_();
}

void DesktopMachine::waitRetraceEnd() {
    if (hurrying()) return;
    nextRefresh();
    publishIfChanged();
}

bool DesktopMachine::keyWaiting() {
    if (hurrying()) return true;
    std::lock_guard lock(mutex_);
    return !keyboard().empty();
}

std::uint16_t DesktopMachine::readKey() {
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (!keyboard().empty()) return keyboard().pop();
        }
        // Keys still in the buffer go first; after them each call gets Enter, in step with
        // keyWaiting().
        if (hurrying()) return 0x1C0D;  // Enter
        // The screen keeps refreshing while the intro waits.
        nextRefresh();
        publishIfChanged();
    }
}

void DesktopMachine::introFinished() {
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
        wantWindow_ = false;
    }
    wake_();
}

bool DesktopMachine::pushKeystroke(std::uint16_t key) {
    std::lock_guard lock(mutex_);
    return keyboard().push(key);
}

void DesktopMachine::hurry() {
    {
        // Although hurry_ is atomic, it is set under the lock: otherwise it could change between
        // modeSet()'s test and its sleep, and the notification would be missed.
        std::lock_guard lock(mutex_);
        hurry_.store(true, std::memory_order_release);
    }
    windowAnswer_.notify_all();
    introClock_.resume();
}

bool DesktopMachine::wantsWindow() {
    std::lock_guard lock(mutex_);
    return wantWindow_;
}

void DesktopMachine::windowReady(bool up) {
    {
        std::lock_guard lock(mutex_);
        windowAnswered_ = true;
        // With no window to be had, the request is withdrawn too.
        if (!up) wantWindow_ = false;
    }
    windowAnswer_.notify_all();
}

bool DesktopMachine::finished() {
    std::lock_guard lock(mutex_);
    return finished_;
}

}  // namespace vexil::host
