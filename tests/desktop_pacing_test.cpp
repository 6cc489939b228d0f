// The desktop host's timing and keyboard, on an injected clock.
#include <gtest/gtest.h>

#include <vector>

#include "bios_clock.h"
#include "desktop_machine.h"
#include "key_filter.h"
#include "retrace_grid.h"

namespace {

using namespace std::chrono_literals;
using vexil::host::MonotonicClock;
using Nanos = MonotonicClock::Nanos;

// Time moves only when someone sleeps or the test says so.
class FakeClock final : public MonotonicClock {
public:
    // Reading the time costs nothing, so two reads with no sleep or advance() between them are
    // equal and the tests can compare times exactly.
    Nanos now() override { return now_; }
    // Wakes exactly on the deadline, with none of a real sleep's overshoot. A deadline already
    // past leaves the time alone, since the clock must not run backwards.
    void sleepUntil(Nanos deadline) override {
        // Noted before the jump, or the difference would come out as 0. A deadline that is due or
        // past is noted too, as zero or a negative length.
        sleeps.push_back(deadline - now_);
        if (deadline > now_) now_ = deadline;
    }
    // Stands for time spent working: it leaves no entry in sleeps.
    void advance(Nanos d) { now_ += d; }

    // Lengths asked for, not deadlines. The tests use the last one as the wait just made and the
    // count as proof of whether anything slept.
    std::vector<Nanos> sleeps;

private:
    Nanos now_ = 123'456'789ns;
};

// 800 x 449 / 25,175,000 s.
constexpr Nanos kPeriodFloor = 14'268'123ns;
// The period is about 14,268,123.14 ns, so on a clock of whole nanoseconds a single refresh
// measures either the floor or this.
constexpr Nanos kPeriodCeil = 14'268'124ns;

// The first wait only brings the clock onto a boundary; the period is measured from there to the
// second.
TEST(RetraceGrid, BackToBackWaitsTakeOnePeriodEach) {
    FakeClock clock;
    vexil::host::RetraceGrid grid(clock);
    const auto first = grid.waitNextBoundary();
    const Nanos t1 = clock.now();
    const auto second = grid.waitNextBoundary();
    const Nanos t2 = clock.now();
    EXPECT_EQ(second, first + 1);
    EXPECT_GE(t2 - t1, kPeriodFloor);
    EXPECT_LE(t2 - t1, kPeriodCeil);
    // Called right on a boundary, a wait still takes the whole next period.
    EXPECT_GE(clock.sleeps.back(), kPeriodFloor);
}

TEST(RetraceGrid, AStallIsNotMadeUpByABurst) {
    FakeClock clock;
    vexil::host::RetraceGrid grid(clock);
    const auto before = grid.waitNextBoundary();
    // Multiplied before dividing: 11 / 2 on its own would be 5 in integers and lose the half
    // refresh that the sleep check below relies on.
    clock.advance(kPeriodFloor * 11 / 2);  // a frame that took five and a half refreshes
    const auto resumed = grid.waitNextBoundary();
    EXPECT_EQ(resumed, before + 6);  // the next boundary, not the five that went by
    // Half a period, about 7.1 ms, is left until the sixth boundary; the bounds of a third and two
    // thirds leave room for rounding.
    EXPECT_GT(clock.sleeps.back(), kPeriodFloor / 3);
    EXPECT_LT(clock.sleeps.back(), kPeriodFloor * 2 / 3);
    // The waits after the stall take full periods again. A grid that caught up on missed refreshes
    // would return early here.
    for (int i = 0; i < 3; ++i) {
        const Nanos t = clock.now();
        EXPECT_EQ(grid.waitNextBoundary(), resumed + 1 + static_cast<unsigned>(i));
        EXPECT_GE(clock.now() - t, kPeriodFloor);
    }
}

// Rounding each period down to 14,268,123 ns would lose about 0.14 ns a refresh, some 9.7 µs over
// this run, well beyond the tolerance of 1 µs. Boundaries must therefore be worked out from the
// start, not by adding up a rounded period.
TEST(RetraceGrid, StaysOnTheExactRateOverLongRuns) {
    FakeClock clock;
    vexil::host::RetraceGrid grid(clock);
    const Nanos start = clock.now();
    std::uint64_t last = 0;
    for (int i = 0; i < 70086; ++i) last = grid.waitNextBoundary();
    // No boundary is skipped or counted twice, and the first wait returns 1.
    EXPECT_EQ(last, 70086u);
    // 70,086 refreshes of 359,200 / 25,175,000 s: 999.9991 s, with no rounding piling up.
    EXPECT_NEAR(std::chrono::duration<double>(clock.now() - start).count(), 70086.0 * 359200 / 25175000, 1e-6);
}

TEST(BiosClock, CountsTimerTicksSinceMidnightInSixteenBits) {
    struct Case {
        Nanos sinceMidnight;
        std::uint16_t ticks;
    };
    // Ticks are rounded down: 1 s holds 18.2 of them and gives 18. Two different wraps are
    // covered, the low word's at 65,536 and the day's at 1,573,040.
    const Case cases[] = {
        {0ns, 0},
        {54'925'000ns, 0},           // just before the first tick (54.925 4 ms)
        {54'926'000ns, 1},
        {1s, 18},
        {3599s, 65525},
        {3600s, 7},                  // 65,543 ticks: the low word has wrapped
        {86'399'800'000'000ns, 175},  // tick 1,573,039 = 0x1800AF, the day's last
        {86'399'854'000'000ns, 0},    // the BIOS's day is full at 1,573,040 ticks: back to 0
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vexil::host::biosTickCount(c.sinceMidnight), c.ticks) << c.sinceMidnight.count();
    }
    FakeClock clock;
    // The second argument is the time of day when the clock is made. FakeClock already stands at
    // 123 ms; adding that reading as well would give 65,527 instead of 65,525.
    vexil::host::BiosClock bios(clock, 3599s);
    EXPECT_EQ(bios.tickCount(), 65525);
    // One second carries the count past 65,536, so the result is smaller than the one before.
    clock.advance(1s);
    EXPECT_EQ(bios.tickCount(), 7);
}

TEST(KeyFilter, KeysMakeKeystrokesButModifiersAndHostKeysDoNot) {
    using vexil::host::KeyMeaning;
    struct Case {
        SDL_Keycode sym;
        SDL_Scancode scan;
        Uint16 mod;
        bool repeat;
        KeyMeaning meaning;
    };
    // Keys that switch something or save a picture act on the first press only. Their repeats mean
    // Nothing rather than Keystroke, so holding one neither flips it back and forth nor types into
    // the intro. The volume keys do repeat, and Ctrl or Alt counts from either side.
    const Case cases[] = {
        {SDLK_a, SDL_SCANCODE_A, KMOD_NONE, false, KeyMeaning::Keystroke},
        {SDLK_a, SDL_SCANCODE_A, KMOD_NONE, true, KeyMeaning::Keystroke},  // auto-repeat types on
        {SDLK_SPACE, SDL_SCANCODE_SPACE, KMOD_NONE, false, KeyMeaning::Keystroke},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE, false, KeyMeaning::Keystroke},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE, false, KeyMeaning::Keystroke},
        {SDLK_F1, SDL_SCANCODE_F1, KMOD_NONE, false, KeyMeaning::Keystroke},
        {SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL, false, KeyMeaning::Keystroke},
        {SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_NONE, false, KeyMeaning::Keystroke},
        {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, false, KeyMeaning::Nothing},
        {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, KMOD_RSHIFT, true, KeyMeaning::Nothing},
        {SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_LCTRL, false, KeyMeaning::Nothing},
        {SDLK_RCTRL, SDL_SCANCODE_RCTRL, KMOD_RCTRL, false, KeyMeaning::Nothing},
        {SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT, false, KeyMeaning::Nothing},
        {SDLK_RALT, SDL_SCANCODE_RALT, KMOD_RALT, false, KeyMeaning::Nothing},
        {SDLK_LGUI, SDL_SCANCODE_LGUI, KMOD_LGUI, false, KeyMeaning::Nothing},
        {SDLK_RGUI, SDL_SCANCODE_RGUI, KMOD_RGUI, false, KeyMeaning::Nothing},
        {SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, KMOD_NONE, false, KeyMeaning::Nothing},
        {SDLK_NUMLOCKCLEAR, SDL_SCANCODE_NUMLOCKCLEAR, KMOD_NONE, false, KeyMeaning::Nothing},
        {SDLK_SCROLLLOCK, SDL_SCANCODE_SCROLLLOCK, KMOD_NONE, false, KeyMeaning::Nothing},
        {SDLK_F11, SDL_SCANCODE_F11, KMOD_NONE, false, KeyMeaning::ToggleFullscreen},
        {SDLK_F11, SDL_SCANCODE_F11, KMOD_NONE, true, KeyMeaning::Nothing},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, false, KeyMeaning::ToggleFullscreen},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_RALT, false, KeyMeaning::ToggleFullscreen},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, true, KeyMeaning::Nothing},
        {SDLK_F12, SDL_SCANCODE_F12, KMOD_NONE, false, KeyMeaning::SaveScreenPicture},
        {SDLK_F12, SDL_SCANCODE_F12, KMOD_NONE, true, KeyMeaning::Nothing},
        {SDLK_PAUSE, SDL_SCANCODE_PAUSE, KMOD_NONE, false, KeyMeaning::Pause},
        {SDLK_PAUSE, SDL_SCANCODE_PAUSE, KMOD_NONE, true, KeyMeaning::Nothing},
        {SDLK_m, SDL_SCANCODE_M, KMOD_LCTRL, false, KeyMeaning::ToggleMute},
        {SDLK_m, SDL_SCANCODE_M, KMOD_RCTRL, true, KeyMeaning::Nothing},
        {SDLK_m, SDL_SCANCODE_M, KMOD_NONE, false, KeyMeaning::Keystroke},
        {SDLK_m, SDL_SCANCODE_M, KMOD_LALT, false, KeyMeaning::Keystroke},
        {SDLK_MINUS, SDL_SCANCODE_MINUS, KMOD_LCTRL, false, KeyMeaning::VolumeDown},
        {SDLK_MINUS, SDL_SCANCODE_MINUS, KMOD_LCTRL, true, KeyMeaning::VolumeDown},  // held: steps on
        {SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS, KMOD_RCTRL, false, KeyMeaning::VolumeDown},
        {SDLK_MINUS, SDL_SCANCODE_MINUS, KMOD_NONE, false, KeyMeaning::Keystroke},
        {SDLK_EQUALS, SDL_SCANCODE_EQUALS, KMOD_LCTRL, false, KeyMeaning::VolumeUp},
        {SDLK_EQUALS, SDL_SCANCODE_EQUALS, KMOD_LCTRL | KMOD_LSHIFT, false, KeyMeaning::VolumeUp},
        {SDLK_PLUS, SDL_SCANCODE_KP_PLUS, KMOD_LCTRL, false, KeyMeaning::VolumeUp},
        {SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, KMOD_LCTRL, false, KeyMeaning::VolumeUp},
        {SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, KMOD_NONE, false, KeyMeaning::Keystroke},
    };
    for (const Case& c : cases) {
        // Zeroed for each row, so nothing carries over from the row before.
        SDL_Keysym key{};
        key.sym = c.sym;
        key.scancode = c.scan;
        key.mod = c.mod;
        EXPECT_EQ(vexil::host::classifyKeyDown(key, c.repeat).meaning, c.meaning) << SDL_GetKeyName(c.sym);
    }
    SDL_Keysym a{};
    a.sym = SDLK_a;
    a.scancode = SDL_SCANCODE_A;
    // Only the low byte, the character, is checked; the mask leaves the rest of the keystroke
    // open.
    EXPECT_EQ(vexil::host::classifyKeyDown(a, false).keystroke & 0xFF, 'a');
}

// The machine's keyboard as the intro sees it, on a clock that never runs.
TEST(DesktopMachine, KeepsFifteenKeystrokesInOrderAndDropsTheRest) {
    FakeClock clock;
    vexil::host::DesktopMachine machine({}, clock, 0ns, [] {});
    EXPECT_FALSE(machine.keyWaiting());
    // Each keystroke carries its own number, so the reads below can check the order as well as the
    // count.
    for (std::uint16_t k = 1; k <= 15; ++k) EXPECT_TRUE(machine.pushKeystroke(k)) << k;
    // The sixteenth is refused through the return value and must not push out an older one: the
    // reads still start at 1.
    EXPECT_FALSE(machine.pushKeystroke(16));
    EXPECT_TRUE(machine.keyWaiting());
    EXPECT_TRUE(machine.keyWaiting());  // looking leaves it there
    for (std::uint16_t k = 1; k <= 15; ++k) EXPECT_EQ(machine.readKey(), k);
    // Empty after fifteen reads, so the refused keystroke was not kept for later either.
    EXPECT_FALSE(machine.keyWaiting());
    EXPECT_TRUE(clock.sleeps.empty());  // keystrokes that wait are read at once
    EXPECT_TRUE(machine.pushKeystroke(17));  // room again after the reads
}

TEST(DesktopMachine, HurryingMakesEveryWaitReturnAtOnce) {
    FakeClock clock;
    vexil::host::DesktopMachine machine({}, clock, 0ns, [] {});
    // One ordinary wait first, to show that this machine does sleep before it is hurried.
    machine.waitRetraceEnd();
    ASSERT_EQ(clock.sleeps.size(), 1u);
    machine.hurry();
    const Nanos t = clock.now();
    for (int i = 0; i < 80; ++i) machine.waitRetraceEnd();
    // No keystroke was pushed: a hurried machine reports one anyway, so a loop that polls for a
    // key comes to its end.
    EXPECT_TRUE(machine.keyWaiting());
    // Two reads with nothing in the buffer; both must return instead of waiting for a key.
    machine.readKey();
    machine.readKey();
    EXPECT_EQ(clock.now(), t);
    // The unchanged time alone would not prove this: a sleep with a past deadline leaves the clock
    // still but adds an entry. The count shows that sleepUntil was not called at all.
    EXPECT_EQ(clock.sleeps.size(), 1u);
}

}  // namespace
