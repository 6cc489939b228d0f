#pragma once
// MachineServices on a desktop: the intro runs on a thread of its own, paced
// by the retrace grid; the screen goes to the display thread at every refresh,
// keystrokes come from it. When the user closes the window or the process is
// told to end, the machine hurries: every wait returns at once and a keystroke
// is always waiting, so the intro runs to its normal end within moments.
// A pause stops the intro's time: its clock and retrace grid stand still and
// its thread waits in its next wait for a retrace until the pause is over.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

#include "bios_clock.h"
#include "pausable_clock.h"
#include "retrace_grid.h"
#include "screen_mailbox.h"
#include "host/pc/pc_machine.h"

namespace vexil::host {

// What the intro has done at the refreshes it waited for.
struct RefreshStats {
    std::uint64_t refreshes = 0;
    MonotonicClock::Nanos first{};
    MonotonicClock::Nanos last{};
    double perSecond() const;
};

class DesktopMachine final : public PcMachine {
public:
    // `wake` tells the display thread that something is there for it; it is
    // called from the intro's thread.
    DesktopMachine(CommandTail tail, MonotonicClock& clock, MonotonicClock::Nanos sinceMidnight,
                   std::function<void()> wake);

    // --- the intro's thread ---
    void waitRetraceEnd() override;
    bool keyWaiting() override;
    std::uint16_t readKey() override;
    std::uint16_t tickCount() override { return bios_.tickCount(); }
    // The intro has returned from run().
    void introFinished();

    // --- the display thread ---
    // False when the buffer was full and the keystroke was dropped.
    bool pushKeystroke(std::uint16_t key);
    // Hurrying ends a pause too.
    void hurry();
    void pause() {
        if (!hurrying()) introClock_.pause();
    }
    void resume() { introClock_.resume(); }
    bool paused() const { return introClock_.paused(); }
    bool hurrying() const { return hurry_.load(std::memory_order_acquire); }
    bool wantsWindow();
    // The answer to the window the intro asked for: up, or it could not be had.
    void windowReady(bool up);
    bool finished();
    ScreenMailbox& screen() { return mailbox_; }

    // --- after the intro's thread has ended: console(), exitCode() ---
    RefreshStats refreshStats() const { return stats_; }

private:
    void modeSet(std::uint8_t mode) override;
    void screenWritten() override { publish(); }
    void nextRefresh();
    void publish();
    void publishIfChanged();

    PausableClock introClock_;  // before the two laid on it
    RetraceGrid grid_;
    BiosClock bios_;
    std::function<void()> wake_;
    RefreshStats stats_;

    ScreenMailbox mailbox_;

    std::atomic<bool> hurry_{false};
    std::mutex mutex_;  // guards what follows, and the keyboard buffer the display thread fills
    std::condition_variable windowAnswer_;
    bool wantWindow_ = false;
    bool windowAnswered_ = false;
    bool finished_ = false;
};

}  // namespace vexil::host
