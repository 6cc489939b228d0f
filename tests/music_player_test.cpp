// The music kit on libadplug: sound through each emulator, the states of
// start, fade and stop, and the timer tick counted in sample time.
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "host/audio/opl_music.h"
#include "host/audio/tick_clock.h"
#include "music_fixture.h"
#include "music_signal.h"

namespace vexil::host {
namespace {

using testing::decibels;
using testing::peakOf;
using testing::renderFrames;
using testing::renderSeconds;
using testing::renderUntilTick;
using testing::rmsOf;

constexpr unsigned kRate = kMusicSampleRate;

// Runs its tests once per emulator, with GetParam() naming the one in use.
class EveryEmulator : public ::testing::TestWithParam<OplEmulator> {};

// A note sounds well above silence; after stop the buffer after next is silent.
TEST_P(EveryEmulator, PlaysTheFixtureAndFallsSilentWithinOneBufferOfStop) {
    OplMusic music({GetParam(), kRate, true});
    EXPECT_EQ(peakOf(renderSeconds(music, 0.1)), 0) << "idle before start";

    const auto song = testing::tuneSong();
    music.start(song.module(), true, true);
    const auto playing = renderSeconds(music, 1.0);
    EXPECT_GT(rmsOf(playing), 1000.0);  // about -30 dBFS; silence is 0

    music.stop();
    renderFrames(music, 1024);  // the release may still be heard in this one
    EXPECT_EQ(peakOf(renderFrames(music, 1024)), 0);
    EXPECT_EQ(music.progress().state, MusicState::Idle);
}

// Takes the list from the library code, so an emulator added there is tested with no change here.
std::vector<OplEmulator> everyEmulator() {
    std::vector<OplEmulator> all;
    for (const OplEmulatorInfo& info : oplEmulators()) all.push_back(info.emulator);
    return all;
}

// The emulator's name becomes part of the test name, so it must be unique and hold only characters
// that GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Music, EveryEmulator, ::testing::ValuesIn(everyEmulator()),
                         [](const auto& param) { return std::string(oplEmulatorName(param.param)); });

TEST(OplMusic, StartWhilePlayingRestartsAtPositionZero) {
    OplMusic music({OplEmulator::Nuked, kRate, true});
    const auto song = testing::heldNoteSong();
    music.start(song.module(), true, true);
    // Each position of this song lasts 8 ticks, so tick 20 falls in position 2, well away from the
    // start that the restart must return to.
    renderUntilTick(music, 20);
    const auto before = music.progress();
    ASSERT_NE(before.order, 0u);
    ASSERT_EQ(before.songTicks, 20u);

    music.start(song.module(), true, true);
    renderFrames(music, 1);  // the request is taken before the frame
    auto p = music.progress();
    EXPECT_EQ(p.state, MusicState::Playing);
    EXPECT_EQ(p.songTicks, 0u);
    EXPECT_EQ(std::tie(p.order, p.row), std::make_tuple(0u, 0u));

    // The engine's tick count runs on across a restart while songTicks goes back to 0. One more
    // than the old total is therefore the new song's first tick.
    renderUntilTick(music, before.ticks + 1);
    p = music.progress();
    EXPECT_EQ(std::tie(p.order, p.row), std::make_tuple(0u, 1u));  // row 0 played
}

TEST(OplMusic, StopAndFadeWhenIdleDoNothing) {
    OplMusic music({OplEmulator::Nuked, kRate, true});
    music.stop();
    music.fadeOut();
    renderSeconds(music, 0.2);
    EXPECT_EQ(music.progress().state, MusicState::Idle);

    // Neither leaves anything behind that the next song would obey.
    const auto song = testing::heldNoteSong();
    music.start(song.module(), true, true);
    const auto sound = renderSeconds(music, 0.5);
    const auto p = music.progress();
    EXPECT_EQ(p.state, MusicState::Playing);
    // Half a second holds about nine ticks, so a fade request left over from the idle calls would
    // have raised the step by now.
    EXPECT_EQ(p.fadeStep, 0);
    EXPECT_GT(rmsOf(sound), 1000.0);

    // A second stop after the first is idle's stop too.
    music.stop();
    music.stop();
    renderSeconds(music, 0.1);
    EXPECT_EQ(music.progress().state, MusicState::Idle);
}

TEST(OplMusic, FadeReachesTheQuietestLevelAfter63TicksAndStaysWhileTheSongRunsOn) {
    OplMusic music({OplEmulator::Nuked, kRate, true});
    const auto song = testing::heldNoteSong();
    music.start(song.module(), true, true);
    renderUntilTick(music, 30);
    // The reference level covers just the one tick before the fade, about 55 ms of the held note.
    const double fullLevel = rmsOf(renderUntilTick(music, 31));

    music.fadeOut();
    // The fade moves one step per tick, counted from tick 31: step 62 comes at tick 93 and step 63
    // at tick 94.
    renderUntilTick(music, 31 + 62);
    EXPECT_EQ(music.progress().fadeStep, 62);
    renderUntilTick(music, 31 + 63);
    EXPECT_EQ(music.progress().fadeStep, 63);
    EXPECT_EQ(music.progress().state, MusicState::Fading);

    std::set<unsigned> positions;
    // These 56 ticks span several 8-tick positions, so a song still running must show both 1 and
    // 2, the pair it loops over.
    for (std::uint64_t t = 31 + 64; t < 31 + 120; ++t) {
        renderUntilTick(music, t);
        positions.insert(music.progress().order);
    }
    // The loop ended at tick 150, so this renders two ticks. The root mean square is a mean, which
    // keeps it comparable with the single tick measured before the fade.
    const double fadedLevel = rmsOf(renderUntilTick(music, 31 + 121));
    const auto p = music.progress();
    EXPECT_EQ(p.fadeStep, 63);
    EXPECT_EQ(p.songTicks, 31u + 121u);  // the song has gone on all the while
    EXPECT_GE(positions.size(), 2u);
    // 40 dB is an amplitude ratio of 100.
    EXPECT_GE(decibels(fullLevel / fadedLevel), 40.0);
    EXPECT_GT(fadedLevel, 1.0) << "the faded note still sounds until stop";
}

TEST(OplMusic, CountsTicksOfSampleTimeInOddBuffers) {
    OplMusic music({OplEmulator::Mame, kRate, true});
    // The times are totals on one engine, not separate runs, so each turn renders only the frames
    // still lacking. At about 18.2 ticks a second, the expected counts are 18, 136 and 364,
    // rounded down.
    for (const double seconds : {1.0, 7.5, 20.0}) {
        const auto frames = static_cast<std::uint64_t>(seconds * kRate);
        renderFrames(music, frames - music.progress().frames, 441);
        const std::uint64_t expected = frames * kPitHz / (kRate * kPitDivisor);
        EXPECT_EQ(music.progress().ticks, expected) << seconds << " s";
    }
}

// The audio output may ask for any size of buffer: the song's samples are the
// same to the byte whatever the size, so a larger buffer changes only when
// they are heard. Nuked at the output's 48 kHz goes through the resampler too.
TEST(OplMusic, RendersTheSameSamplesInBuffersOfAnySize) {
    const auto song = testing::tuneSong();
    std::vector<std::vector<std::int16_t>> runs;
    for (const std::size_t buffer : {2048u, 4096u, 8192u, 441u}) {
        OplMusic music({OplEmulator::Nuked, 48000, true});
        music.start(song.module(), true, true);
        runs.push_back(renderFrames(music, 3 * 48000, buffer));
        music.fadeOut();
        const auto faded = renderFrames(music, 2 * 48000, buffer);
        runs.back().insert(runs.back().end(), faded.begin(), faded.end());
    }
    EXPECT_GT(rmsOf(runs[0]), 1000.0);
    for (std::size_t i = 1; i < runs.size(); ++i) EXPECT_TRUE(runs[i] == runs[0]) << "buffer " << i;
}

// Over an hour and more at the usual rates, with no drift.
TEST(TickClock, TickCountIsExactAfterAnyNumberOfFrames) {
    for (const unsigned rate : {44'100u, 48'000u, 49'716u}) {
        TickClock clock(rate);
        std::uint64_t frames = 0;
        std::uint64_t ticks = 0;
        const std::uint64_t end = 3700ull * rate;
        while (frames < end) {
            // A step never goes past the next tick, because advance() answers only yes or no and
            // could not report two. The changing second bound also makes many steps end between
            // ticks.
            const std::uint64_t step = std::min<std::uint64_t>(clock.framesToTick(), 1 + frames % 1000);
            frames += step;
            if (clock.advance(step)) ++ticks;
            // Compared after every step in whole numbers, so a tick that is one frame early or
            // late fails at once, not just a wrong total at the end.
            ASSERT_EQ(ticks, frames * kPitHz / (static_cast<std::uint64_t>(rate) * kPitDivisor))
                << rate << " Hz, frame " << frames;
        }
        EXPECT_EQ(ticks, 3700ull * 1'193'182 / 65'536);
    }
}

}  // namespace
}  // namespace vexil::host

namespace vexil::host {
namespace {

// What each call does from each state, and whether a host passes it on.
TEST(MusicStates, EachCallFromEachState) {
    enum class Call { Start, FadeOut, Stop };
    // The calls in before bring a new machine to the starting state. passedOn is what the tested
    // call must return, and after is the state it must leave.
    struct Case {
        std::vector<Call> before;
        Call call;
        bool passedOn;
        MusicState after;
    };
    // Three states by three calls give the nine rows. A start is passed on even when already
    // playing, since it restarts the song although the state stays the same. A second fade-out is
    // not, so it can't begin the fade again.
    const Case cases[] = {
        {{}, Call::Start, true, MusicState::Playing},
        {{}, Call::FadeOut, false, MusicState::Idle},
        {{}, Call::Stop, false, MusicState::Idle},
        {{Call::Start}, Call::Start, true, MusicState::Playing},
        {{Call::Start}, Call::FadeOut, true, MusicState::Fading},
        {{Call::Start}, Call::Stop, true, MusicState::Idle},
        {{Call::Start, Call::FadeOut}, Call::FadeOut, false, MusicState::Fading},
        {{Call::Start, Call::FadeOut}, Call::Start, true, MusicState::Playing},
        {{Call::Start, Call::FadeOut}, Call::Stop, true, MusicState::Idle},
    };
    auto apply = [](MusicStateMachine& m, Call c) {
        switch (c) {
            case Call::Start: return m.start();
            case Call::FadeOut: return m.fadeOut();
            case Call::Stop: return m.stop();
        }
        return false;
    };
    int index = 0;
    for (const Case& c : cases) {
        // A new machine for each row keeps the cases independent of their order.
        MusicStateMachine machine;
        for (const Call b : c.before) apply(machine, b);
        EXPECT_EQ(apply(machine, c.call), c.passedOn) << "case " << index;
        EXPECT_EQ(machine.state(), c.after) << "case " << index;
        ++index;
    }
}

}  // namespace
}  // namespace vexil::host
