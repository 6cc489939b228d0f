// The desktop's comforts on a scripted clock: a pause holds the intro's time,
// the host's keys never reach the intro, and the listener's level is a gain
// on the finished samples.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "desktop_machine.h"
#include "host_keys.h"
#include "sound_level.h"

namespace {

using namespace std::chrono_literals;
using vexil::host::DesktopMachine;
using vexil::host::MonotonicClock;
using Nanos = MonotonicClock::Nanos;

// Time moves when someone sleeps or the script says so; `onSleep` runs inside
// the n-th sleep, half way to its deadline.
class ScriptedClock final : public MonotonicClock {
public:
    Nanos now() override {
        std::lock_guard lock(mutex_);
        return now_;
    }
    void sleepUntil(Nanos deadline) override {
        std::function<void()> act;
        {
            std::lock_guard lock(mutex_);
            ++sleeps_;
            if (sleeps_ == actAt_ && onSleep_ && deadline > now_) {
                now_ += (deadline - now_) / 2;
                act = onSleep_;
            }
        }
        if (act) act();
        std::lock_guard lock(mutex_);
        if (deadline > now_) now_ = deadline;
    }
    void advance(Nanos d) {
        std::lock_guard lock(mutex_);
        now_ += d;
    }
    void actInSleep(int n, std::function<void()> act) {
        actAt_ = n;
        onSleep_ = std::move(act);
    }

private:
    std::mutex mutex_;
    Nanos now_ = 5'000'000'000ns;
    int sleeps_ = 0;
    int actAt_ = -1;
    std::function<void()> onSleep_;
};

struct Hold {
    int refreshes = 0;
    Nanos took{};
};

// A page hold as the typewriter keeps it: refreshes until the BIOS count has
// gone up by 90 ticks; `between(n)` runs before the n-th wait.
Hold holdNinetyTicks(DesktopMachine& machine, MonotonicClock& clock, const std::function<void(int)>& between) {
    Hold hold;
    const Nanos start = clock.now();
    const std::uint16_t first = machine.tickCount();
    while (static_cast<std::uint16_t>(machine.tickCount() - first) < 90) {
        between(hold.refreshes);
        machine.waitRetraceEnd();
        ++hold.refreshes;
    }
    hold.took = clock.now() - start;
    return hold;
}

TEST(DesktopPause, AHoldSpanningAPauseStillLastsNinetyTicksOfRunningTime) {
    ScriptedClock plainClock;
    DesktopMachine plain({}, plainClock, 1s, [] {});
    const Hold unpaused = holdNinetyTicks(plain, plainClock, [](int) {});
    // 90 ticks of 54.9 ms are 4.94 s: 346 refreshes of 14.27 ms.
    EXPECT_NEAR(unpaused.refreshes, 347, 1);

    // Paused for a minute between two refreshes: the clock and the grid stand
    // still, and the hold goes on where it stopped.
    ScriptedClock clock;
    DesktopMachine machine({}, clock, 1s, [] {});
    const Hold between = holdNinetyTicks(machine, clock, [&](int n) {
        if (n != 100) return;
        machine.pause();
        const std::uint16_t ticks = machine.tickCount();
        clock.advance(60s);
        EXPECT_EQ(machine.tickCount(), ticks);
        EXPECT_TRUE(machine.paused());
        machine.resume();
        EXPECT_EQ(machine.tickCount(), ticks);
    });
    EXPECT_EQ(between.refreshes, unpaused.refreshes);
    EXPECT_EQ(between.took, unpaused.took + 60s);

    // Paused half way through a wait for a retrace: that wait ends as much
    // later as the pause lasted.
    ScriptedClock sleepy;
    DesktopMachine inSleep({}, sleepy, 1s, [] {});
    sleepy.actInSleep(200, [&] {
        inSleep.pause();
        sleepy.advance(30s);
        inSleep.resume();
    });
    const Hold during = holdNinetyTicks(inSleep, sleepy, [](int) {});
    EXPECT_EQ(during.refreshes, unpaused.refreshes);
    EXPECT_EQ(during.took, unpaused.took + 30s);
}

TEST(DesktopPause, ClosingTheWindowEndsAPause) {
    ScriptedClock clock;
    DesktopMachine machine({}, clock, 0ns, [] {});
    machine.pause();
    machine.hurry();
    EXPECT_FALSE(machine.paused());
    machine.pause();  // a run that is ending is not paused again
    EXPECT_FALSE(machine.paused());
}

SDL_Keysym keysym(SDL_Keycode sym, SDL_Scancode scan, Uint16 mod = KMOD_NONE) {
    SDL_Keysym key{};
    key.sym = sym;
    key.scancode = scan;
    key.mod = mod;
    return key;
}

struct KeyBench {
    ScriptedClock clock;
    DesktopMachine machine{{}, clock, 0ns, [] {}};
    vexil::host::SoundLevel level{0.0};
    int fullscreens = 0;
    int pictures = 0;
    std::vector<std::string> told;
    std::vector<bool> pauses;  // each pause's beginning and end, as the window is told
    vexil::host::HostKeys keys{machine, level, false,
                               {[this] { ++fullscreens; }, [this] { ++pictures; },
                                [this](const std::string& line) { told.push_back(line); },
                                [this](bool paused) { pauses.push_back(paused); }}};

    // The keystrokes that reached the intro's buffer.
    std::vector<std::uint16_t> typed() {
        std::vector<std::uint16_t> out;
        while (machine.keyWaiting()) out.push_back(machine.readKey());
        return out;
    }
};

TEST(HostKeys, TheHostsKeysNeverReachTheIntrosKeyBuffer) {
    struct Case {
        SDL_Keysym key;
        double volumeAfter;
        bool mutedAfter;
    };
    const Case cases[] = {
        {keysym(SDLK_MINUS, SDL_SCANCODE_MINUS, KMOD_LCTRL), -3, false},
        {keysym(SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS, KMOD_RCTRL), -6, false},
        {keysym(SDLK_EQUALS, SDL_SCANCODE_EQUALS, KMOD_LCTRL), -3, false},
        {keysym(SDLK_EQUALS, SDL_SCANCODE_EQUALS, KMOD_LCTRL | KMOD_LSHIFT), 0, false},  // Ctrl+plus on US keys
        {keysym(SDLK_PLUS, SDL_SCANCODE_KP_PLUS, KMOD_LCTRL), 3, false},                 // its own plus key
        {keysym(SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, KMOD_LCTRL), 6, false},
        {keysym(SDLK_m, SDL_SCANCODE_M, KMOD_LCTRL), 6, true},
        {keysym(SDLK_m, SDL_SCANCODE_M, KMOD_RCTRL), 6, false},
        {keysym(SDLK_m, SDL_SCANCODE_M, KMOD_LCTRL), 6, true},
        {keysym(SDLK_MINUS, SDL_SCANCODE_MINUS, KMOD_LCTRL), 3, false},  // a volume key unmutes
        {keysym(SDLK_F11, SDL_SCANCODE_F11), 3, false},
        {keysym(SDLK_F12, SDL_SCANCODE_F12), 3, false},
        {keysym(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT), 3, false},
    };
    KeyBench bench;
    for (const Case& c : cases) {
        bench.keys.keyDown(c.key, false);
        EXPECT_FALSE(bench.machine.keyWaiting()) << SDL_GetKeyName(c.key.sym);
        EXPECT_EQ(bench.level.volumeDb(), c.volumeAfter) << SDL_GetKeyName(c.key.sym);
        EXPECT_EQ(bench.level.muted(), c.mutedAfter) << SDL_GetKeyName(c.key.sym);
    }
    EXPECT_EQ(bench.fullscreens, 2);
    EXPECT_EQ(bench.pictures, 1);
    EXPECT_EQ(bench.told.back(), "volume +3.0 dB");
    // The volume stops at +12 dB and at -60 dB however long the key is held.
    for (int i = 0; i < 10; ++i) bench.keys.keyDown(keysym(SDLK_EQUALS, SDL_SCANCODE_EQUALS, KMOD_LCTRL), i > 0);
    EXPECT_EQ(bench.level.volumeDb(), 12);
    for (int i = 0; i < 40; ++i) bench.keys.keyDown(keysym(SDLK_MINUS, SDL_SCANCODE_MINUS, KMOD_LCTRL), i > 0);
    EXPECT_EQ(bench.level.volumeDb(), -60);
    EXPECT_TRUE(bench.typed().empty());
    // The same keys without Ctrl, and Ctrl with others, are the intro's.
    for (const SDL_Keysym& key : {keysym(SDLK_m, SDL_SCANCODE_M), keysym(SDLK_MINUS, SDL_SCANCODE_MINUS),
                                  keysym(SDLK_EQUALS, SDL_SCANCODE_EQUALS), keysym(SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL)}) {
        bench.keys.keyDown(key, false);
    }
    EXPECT_EQ(bench.typed().size(), 4u);
}

TEST(HostKeys, PauseHoldsTheShowAndTheNextKeyGoesOnWithoutReachingTheIntro) {
    KeyBench bench;
    bench.keys.keyDown(keysym(SDLK_a, SDL_SCANCODE_A), false);
    bench.keys.keyDown(keysym(SDLK_PAUSE, SDL_SCANCODE_PAUSE), false);
    EXPECT_TRUE(bench.machine.paused());
    EXPECT_TRUE(bench.keys.paused());
    bench.keys.keyDown(keysym(SDLK_PAUSE, SDL_SCANCODE_PAUSE), true);  // held: still paused
    EXPECT_TRUE(bench.machine.paused());
    // The host's keys still work while paused and do not end it.
    bench.keys.keyDown(keysym(SDLK_F12, SDL_SCANCODE_F12), false);
    bench.keys.keyDown(keysym(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT), false);
    EXPECT_TRUE(bench.machine.paused());
    bench.keys.keyDown(keysym(SDLK_b, SDL_SCANCODE_B), false);  // goes on, swallowed
    EXPECT_FALSE(bench.machine.paused());
    bench.keys.keyDown(keysym(SDLK_c, SDL_SCANCODE_C), false);
    const auto typed = bench.typed();
    ASSERT_EQ(typed.size(), 2u);
    EXPECT_EQ(typed[0] & 0xFF, 'a');
    EXPECT_EQ(typed[1] & 0xFF, 'c');
    EXPECT_EQ(bench.pictures, 1);
    // Pause again goes on as well.
    bench.keys.keyDown(keysym(SDLK_PAUSE, SDL_SCANCODE_PAUSE), false);
    bench.keys.keyDown(keysym(SDLK_PAUSE, SDL_SCANCODE_PAUSE), false);
    EXPECT_FALSE(bench.machine.paused());
    EXPECT_TRUE(bench.typed().empty());
    EXPECT_EQ(bench.pauses, (std::vector<bool>{true, false, true, false}));
}

TEST(HostKeys, LosingTheFocusPausesOnlyWhenAskedFor) {
    KeyBench bench;
    bench.keys.focusLost();
    EXPECT_FALSE(bench.machine.paused());

    ScriptedClock clock;
    DesktopMachine machine({}, clock, 0ns, [] {});
    vexil::host::SoundLevel level(0.0);
    vexil::host::HostKeys keys(machine, level, true, {{}, {}, [](const std::string&) {}});
    keys.focusLost();
    EXPECT_TRUE(machine.paused());
    keys.focusGained();
    EXPECT_FALSE(machine.paused());
    // A pause of the user's own outlasts the focus coming back.
    keys.keyDown(keysym(SDLK_PAUSE, SDL_SCANCODE_PAUSE), false);
    keys.focusLost();
    keys.focusGained();
    EXPECT_TRUE(machine.paused());
}

// A steady square wave at a quarter of full scale.
void renderSquare(std::int16_t* out, std::size_t frames) {
    for (std::size_t i = 0; i < frames; ++i) out[2 * i] = out[2 * i + 1] = (i / 8) % 2 ? 8192 : -8192;
}

TEST(SoundLevel, IsAGainOnTheFinishedSamplesThatNeverClicks) {
    EXPECT_EQ(vexil::host::gainFactor(0), 65536u);
    EXPECT_NEAR(vexil::host::gainFactor(-6) / 65536.0, 0.501, 0.001);
    EXPECT_NEAR(vexil::host::gainFactor(12) / 65536.0, 3.981, 0.001);
    struct Case {
        double db;
        std::int16_t peak;  // of the square wave: 8,192 x the gain, rounded
    };
    const Case cases[] = {{0, 8192}, {-6, 4106}, {-60, 8}, {6, 16345}, {12, 32613}};
    for (const Case& c : cases) {
        vexil::host::SoundLevel level(c.db);
        std::vector<std::int16_t> out(512 * 2);
        level.render(out.data(), 512, renderSquare);
        EXPECT_EQ(out[0], static_cast<std::int16_t>(-c.peak)) << c.db;
        EXPECT_EQ(out[8 * 2], c.peak) << c.db;
        EXPECT_EQ(out[8 * 2 + 1], c.peak) << c.db;
    }
    // A loud song at +12 dB clips rather than wraps round.
    vexil::host::SoundLevel loud(12);
    std::vector<std::int16_t> full(16 * 2);
    loud.render(full.data(), 16, [](std::int16_t* out, std::size_t n) {
        for (std::size_t i = 0; i < n * 2; ++i) out[i] = i % 4 < 2 ? 30000 : -30000;
    });
    EXPECT_EQ(full[0], 32767);
    EXPECT_EQ(full[2], -32768);

    // Mute fades over one buffer, step by step, to silence; the song goes on.
    vexil::host::SoundLevel level(0);
    level.toggleMute();
    std::vector<std::int16_t> out(256 * 2);
    int rendered = 0;
    const auto counting = [&](std::int16_t* o, std::size_t n) {
        renderSquare(o, n);
        ++rendered;
    };
    level.render(out.data(), 256, counting);
    for (std::size_t i = 2; i < 256; ++i) EXPECT_LE(std::abs(out[i * 2]), std::abs(out[(i - 1) * 2]) + 1) << i;
    EXPECT_EQ(out[255 * 2], 0);
    EXPECT_GT(std::abs(out[0]), 8000);
    level.render(out.data(), 256, counting);
    EXPECT_EQ(rendered, 2);
    for (const auto s : out) EXPECT_EQ(s, 0);
}

TEST(SoundLevel, AHoldFadesOneBufferOutAndThenTheSongStandsStill) {
    vexil::host::SoundLevel level(-3);
    std::vector<std::int16_t> out(128 * 2);
    std::size_t framesRendered = 0;
    const auto counting = [&](std::int16_t* o, std::size_t n) {
        renderSquare(o, n);
        framesRendered += n;
    };
    level.render(out.data(), 128, counting);
    level.hold(true);
    level.render(out.data(), 128, counting);  // the fade out
    EXPECT_EQ(out[127 * 2], 0);
    for (int i = 0; i < 5; ++i) level.render(out.data(), 128, counting);
    EXPECT_EQ(framesRendered, 256u);  // no sample time went by in the song
    for (const auto s : out) EXPECT_EQ(s, 0);
    level.hold(false);
    level.render(out.data(), 128, counting);  // the fade in
    EXPECT_EQ(framesRendered, 384u);
    EXPECT_EQ(std::abs(out[127 * 2]), 5800);  // 8,192 at -3 dB
    EXPECT_LT(std::abs(out[0]), 100);
}

}  // namespace
