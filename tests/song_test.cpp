// The intro's song: the module's layout, how libadplug's HSC player takes
// it, its mix through every emulator, and the score compiler's errors.
#include <adplug/silentopl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <future>
#include <numeric>
#include <numbers>
#include <sstream>
#include <utility>

#include "machine/music_module.h"
#include "music_signal.h"
#include "song_render.h"
#include "song_rules.h"
#include "song_score.h"
#include "test_support.h"

namespace vexil::song {
namespace {

constexpr int kRowsPerLoop = 11 * 64;

// libadplug's HSC player with the song loaded, on a chip that makes no sound.
struct LoadedSong {
    CSilentopl chip;
    ChscPlayer player{&chip};
    bool loaded = false;
    LoadedSong() {
        const MusicModule song = introSong();
        loaded = player.load("song.hsc", host::ModuleProvider(song.data(), song.size()));
    }
};

std::vector<std::uint8_t> songBytes() {
    const MusicModule song = introSong();
    return {song.begin(), song.end()};
}

std::uint8_t cellByte(const std::vector<std::uint8_t>& m, int pattern, int row, int channel, int which) {
    return m[kPatternsOffset + static_cast<std::size_t>(pattern) * kPatternBytes +
             static_cast<std::size_t>(row * 9 + channel) * 2 + static_cast<std::size_t>(which)];
}

TEST(IntroSong, HasTheHscLayoutWithNineInstrumentsAndTheLoopingOrderList) {
    const auto m = songBytes();
    ASSERT_EQ(m.size(), 6196u);
    for (std::size_t i = 0; i < 9; ++i) {
        // a defined instrument sounds: both operators have an attack rate
        EXPECT_NE(m[i * 12 + 4] & 0xF0, 0) << "carrier attack of instrument " << i;
        EXPECT_NE(m[i * 12 + 5] & 0xF0, 0) << "modulator attack of instrument " << i;
        EXPECT_EQ(m[i * 12 + 8] & 0xF0, 0) << "unused C0 bits of instrument " << i;
    }
    EXPECT_TRUE(std::all_of(m.begin() + 9 * 12, m.begin() + 1536, [](auto b) { return b == 0; }))
        << "instruments 9..127 must be all zero";
    const std::vector<std::uint8_t> order(m.begin() + 1536, m.begin() + 1587);
    std::vector<std::uint8_t> expected = {0, 0, 1, 1, 2, 2, 1, 1, 2, 2, 3, 0xFF};
    expected.resize(51, 0);
    EXPECT_EQ(order, expected);
    EXPECT_EQ(m.back(), 0);
}

TEST(IntroSong, EveryCellIsANoteTheReplayPlaysAKeyOffOrADefinedInstrument) {
    const auto m = songBytes();
    for (int p = 0; p < 4; ++p) {
        for (int row = 0; row < 64; ++row) {
            for (int c = 0; c < 9; ++c) {
                const std::uint8_t note = cellByte(m, p, row, c, 0);
                const std::uint8_t effect = cellByte(m, p, row, c, 1);
                SCOPED_TRACE("pattern " + std::to_string(p) + " row " + std::to_string(row) + " channel " +
                             std::to_string(c));
                if (note >= kInstrumentCell) {
                    EXPECT_LT(effect, 9) << "switches to an undefined instrument";
                } else {
                    EXPECT_TRUE(note == kNoteNone || note == kNoteKeyOff || (note >= kNoteLowest && note <= kNoteHighest))
                        << "note byte " << int(note);
                }
            }
        }
    }
}

// The replay's F-numbers for the twelve notes of a block (C# .. C).
constexpr int kNoteFNumbers[12] = {363, 385, 408, 432, 458, 485, 514, 544, 577, 611, 647, 686};

// Slides (1x up, 2x down) move a channel's F-number once a row and never
// into the next block: played through in song order, twice round so the
// loop seam counts too, every F-number stays within 0..1023, and no channel
// slides before its first note (its pitch would be undefined).
TEST(IntroSong, SlidesKeepEveryNoteWithinItsBlock) {
    const auto m = songBytes();
    const std::vector<int> order = {0, 0, 1, 1, 2, 2, 1, 1, 2, 2, 3};
    int instrument[9], base[9], slide[9];
    bool played[9] = {};
    for (int c = 0; c < 9; ++c) instrument[c] = c;
    int slides = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (const int p : order) {
            for (int row = 0; row < 64; ++row) {
                for (int c = 0; c < 9; ++c) {
                    const std::uint8_t note = cellByte(m, p, row, c, 0);
                    const std::uint8_t effect = cellByte(m, p, row, c, 1);
                    SCOPED_TRACE("pattern " + std::to_string(p) + " row " + std::to_string(row) + " channel " +
                                 std::to_string(c));
                    if (note >= kInstrumentCell) {
                        instrument[c] = effect;
                        continue;
                    }
                    const int tune = m[static_cast<std::size_t>(instrument[c]) * 12 + 11] >> 4;
                    if (note >= kNoteLowest && note <= kNoteHighest) {
                        base[c] = kNoteFNumbers[(note - 1) % 12] + tune;
                        slide[c] = 0;
                        played[c] = true;
                    }
                    const int kind = effect >> 4;
                    if (kind != 1 && kind != 2) continue;
                    ++slides;
                    ASSERT_TRUE(played[c]) << "slides before the channel's first note";
                    slide[c] += kind == 1 ? (effect & 15) : -(effect & 15);
                    EXPECT_GE(base[c] + slide[c], 0);
                    EXPECT_LE(base[c] + slide[c], 1023);
                }
            }
        }
    }
    EXPECT_GT(slides, 0) << "the lead bends some of its long notes";
}

TEST(IntroSong, LibadplugLoadsItWithElevenOrdersFourPatternsAndNineInstruments) {
    LoadedSong song;
    ASSERT_TRUE(song.loaded);
    ChscPlayer* player = &song.player;
    EXPECT_EQ(player->getorders(), 11u);
    EXPECT_EQ(player->getpatterns(), 4u);
    EXPECT_EQ(player->getinstruments(), 9u);
    EXPECT_EQ(player->getspeed(), 2u);
}

TEST(IntroSong, LoopsBackToPositionZeroAfter704Rows) {
    LoadedSong song;
    ASSERT_TRUE(song.loaded);
    ChscPlayer* player = &song.player;
    // Each row plays on the first of its two ticks; note where the song is
    // after every row of the first pass.
    int rowsPlayed = 0;
    for (int tick = 0; tick < kTicksPerLoop; ++tick) {
        const bool stillFirstPass = player->update();
        if (tick % 2 == 0) {
            ++rowsPlayed;
            ASSERT_TRUE(stillFirstPass) << "the song ended early, after " << rowsPlayed << " rows";
            const int position = (rowsPlayed - 1) / 64;
            const int nextRow = rowsPlayed % 64;
            const int nextPosition = nextRow == 0 ? position + 1 : position;
            if (nextPosition < 11) {
                ASSERT_EQ(player->getorder(), static_cast<unsigned>(nextPosition)) << "after row " << rowsPlayed;
                ASSERT_EQ(player->getrow(), static_cast<unsigned>(nextRow)) << "after row " << rowsPlayed;
            }
        }
        EXPECT_EQ(player->getspeed(), 2u);
    }
    EXPECT_EQ(rowsPlayed, kRowsPerLoop);
    // Row 705 is position 0, row 0 again, and the player reports the loop.
    EXPECT_FALSE(player->update());
    EXPECT_EQ(player->getorder(), 0u);
    EXPECT_EQ(player->getrow(), 1u);
}

std::string nameOf(OplEmulator e) { return std::string(host::oplEmulatorName(e)); }

// Root mean square of what is heard: each side through a 20 Hz high-pass
// first. MAME's emulator puts a wandering offset of a few per cent of full
// scale under its output (1.7 dB of MAME's plain RMS over one loop), which
// no one hears.
std::vector<double> heardPower(std::span<const std::int16_t> stereo) {
    const double r = 1 - 2 * std::numbers::pi * 20 / host::kMusicSampleRate;
    std::vector<double> power(stereo.size());
    double in[2] = {0, 0}, out[2] = {0, 0};
    for (std::size_t i = 0; i < stereo.size(); ++i) {
        const std::size_t side = i % 2;
        out[side] = stereo[i] - in[side] + r * out[side];
        in[side] = stereo[i];
        power[i] = out[side] * out[side];
    }
    return power;
}

double rmsOver(const std::vector<double>& power, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += power[i];
    return std::sqrt(sum / static_cast<double>(to - from));
}

// Loop-average level of pattern 1 and of pattern 2, over the positions
// that play them (2, 3, 6, 7 and 4, 5, 8, 9), in dBFS.
std::pair<double, double> patternLevels(const std::vector<double>& heard) {
    const double framesPerTick = host::kMusicSampleRate * 65536.0 / 1193182.0;
    auto power = [&](int position) {
        // the song's first row plays on the first tick after the start
        const auto from = static_cast<std::size_t>((1 + position * 128) * framesPerTick) * 2;
        const auto to = static_cast<std::size_t>((1 + (position + 1) * 128) * framesPerTick) * 2;
        const double rms = rmsOver(heard, from, to);
        return rms * rms;
    };
    auto level = [&](std::initializer_list<int> positions) {
        double sum = 0;
        for (const int p : positions) sum += power(p);
        return 10 * std::log10(sum / static_cast<double>(positions.size())) - testing::decibels(32767);
    };
    return {level({2, 3, 6, 7}), level({4, 5, 8, 9})};
}

// The level of each bar of the loop (44 of them, 16 rows each), in dBFS.
std::vector<double> barLevels(const std::vector<double>& heard) {
    const double framesPerTick = host::kMusicSampleRate * 65536.0 / 1193182.0;
    std::vector<double> levels;
    for (int bar = 0; bar < kRowsPerLoop / 16; ++bar) {
        const auto from = static_cast<std::size_t>((1 + bar * 32) * framesPerTick) * 2;
        const auto to = static_cast<std::size_t>((1 + (bar + 1) * 32) * framesPerTick) * 2;
        levels.push_back(testing::decibels(rmsOver(heard, from, to) / 32767));
    }
    return levels;
}

// The largest sample each emulator can give, as the intro plays it. MAME's
// saturates at half of full scale, and Ken's at full scale before its gain.
int ceilingOf(OplEmulator e) {
    switch (e) {
        case OplEmulator::Mame: return 16383;
        case OplEmulator::Ken: return static_cast<int>(std::lround(32767 * host::oplEmulatorInfo(e).gain));
        default: return 32767;
    }
}

// One loop through each emulator, as the intro plays it (its fixed gain
// included): nothing reaches the emulator's ceiling or sits off centre, all four are equally
// loud, pattern 2 lifts the song over pattern 1 through every one, and no
// bar drops far under the loudest.
TEST(IntroSong, OneLoopThroughEveryEmulatorPeaksBelowFullScaleAtOneLoudness) {
    const std::vector<OplEmulator> emulators = song::allEmulators();
    // Ken's emulator keeps its chip in globals, so it renders alone, last.
    std::vector<std::future<Rendering>> renders;
    for (const OplEmulator e : emulators) {
        if (e != OplEmulator::Ken)
            renders.push_back(std::async(std::launch::async, [e] { return renderSong(introSong(), e, kTicksPerLoop); }));
    }
    std::vector<Rendering> loops;
    for (auto& f : renders) loops.push_back(f.get());
    for (std::size_t i = 0; i < std::size(emulators); ++i) {
        if (emulators[i] == OplEmulator::Ken) loops.insert(loops.begin() + static_cast<std::ptrdiff_t>(i),
                                                            renderSong(introSong(), OplEmulator::Ken, kTicksPerLoop));
    }
    std::vector<double> loudness;
    for (std::size_t i = 0; i < std::size(emulators); ++i) {
        const std::string name = nameOf(emulators[i]);
        const Rendering& r = loops[i];
        ASSERT_GT(r.stereo.size(), 2u * 77 * host::kMusicSampleRate) << name;
        EXPECT_LT(r.peak, ceilingOf(emulators[i])) << name << " clips";
        EXPECT_GT(r.peak, 32767 / 16) << name << " is barely audible";
        // Centred: an output off centre loses that much headroom on one side.
        // The song's half-sine voices leave a little of their own (up to
        // 0.2 % of full scale); MAME's core added 3 % before the host took
        // it out.
        const double mean = std::accumulate(r.stereo.begin(), r.stereo.end(), 0.0) / static_cast<double>(r.stereo.size());
        EXPECT_LT(std::abs(mean), 32767 * 0.01) << name << " sits " << mean / 327.67 << " % of full scale off centre";
        const auto heard = heardPower(r.stereo);
        loudness.push_back(testing::decibels(rmsOver(heard, 0, heard.size()) / 32767));
        const auto [pattern1, pattern2] = patternLevels(heard);
        EXPECT_GE(pattern2 - pattern1, 1.5) << name << ": pattern 1 at " << pattern1 << " dBFS, pattern 2 at "
                                            << pattern2;
        // A breakdown thins a bar, but no stretch of the loop (the seam
        // included) sags so far that the song seems to stop.
        const std::vector<double> bars = barLevels(heard);
        const auto [softest, fullest] = std::minmax_element(bars.begin(), bars.end());
        EXPECT_LE(*fullest - *softest, 5.0) << name << ": bar " << softest - bars.begin() << " at " << *softest
                                            << " dBFS, bar " << fullest - bars.begin() << " at " << *fullest;
    }
    const auto [quietest, loudest] = std::minmax_element(loudness.begin(), loudness.end());
    EXPECT_LE(*loudest - *quietest, 1.0) << nameOf(emulators[loudest - loudness.begin()]) << " at " << *loudest
                                         << " dBFS, " << nameOf(emulators[quietest - loudness.begin()]) << " at "
                                         << *quietest;
}

// Every channel heard alone through the default emulator: it sounds, and it
// is neither drowned by nor drowning the loudest one.
TEST(IntroSong, EveryChannelSoundsAndNoneDrownsAnother) {
    std::vector<std::future<Rendering>> solos;
    for (int c = 0; c < 9; ++c) {
        solos.push_back(std::async(std::launch::async, [c] {
            const auto solo = soloChannel(songBytes(), c);
            return renderSong(MusicModule(solo.data(), kMusicModuleBytes), OplEmulator::Nuked, kTicksPerLoop);
        }));
    }
    std::vector<double> rms;
    for (int c = 0; c < 9; ++c) {
        const Rendering r = solos[static_cast<std::size_t>(c)].get();
        rms.push_back(testing::rmsOf(r.stereo));
        EXPECT_GT(r.peak, 500) << "channel " << c << " is silent";
    }
    const double loudest = *std::max_element(rms.begin(), rms.end());
    for (int c = 0; c < 9; ++c) {
        EXPECT_GT(rms[static_cast<std::size_t>(c)], loudest / 10) << "channel " << c << " is over 20 dB under the loudest";
    }
}

// ---- the score compiler

// A small score that compiles: two instruments and four patterns, empty but
// for a few cells in pattern 0 (its header is line 9, its rows 10..73).
std::string fixtureScore() {
    std::ostringstream s;
    s << "; fixture\n"                                                                      // 1
      << "instrument 0 bell connection fm feedback 3 tune 5\n"                             // 2
      << "  carrier mult 1 level 5 ksl 1 attack 15 decay 4 sustain 2 release 6 wave 1 flags hold+vib\n"  // 3
      << "  modulator mult 7 level 30 ksl 3 attack 14 decay 5 sustain 3 release 7 wave 2 flags am+ksr\n"  // 4
      << "instrument 1 organ connection additive feedback 0 tune 0\n"                      // 5
      << "  modulator mult 2 level 6 ksl 2 attack 15 decay 0 sustain 0 release 7 wave 0 flags -\n"       // 6
      << "  carrier mult 1 level 4 ksl 0 attack 15 decay 0 sustain 0 release 7 wave 0 flags hold\n"      // 7
      << "order 0 1 2 3 loop\n";                                                           // 8
    for (int p = 0; p < 4; ++p) {
        s << "pattern " << p << "\n";  // line 9 + 65p
        for (int row = 0; row < 64; ++row) {
            char line[16];
            std::snprintf(line, sizeof line, "%02d |", row);
            s << line;
            for (int c = 0; c < 9; ++c) {
                if (p == 0 && row == 0 && c == 0) s << " C-4 .. A2";
                else if (p == 0 && row == 1 && c == 0) s << " === .. ..";
                else if (p == 0 && row == 2 && c == 1) s << " --- 01 ..";
                else if (p == 0 && row == 3 && c == 8) s << " C#0 .. ..";
                else if (p == 0 && row == 4 && c == 8) s << " C-8 .. F0";
                else s << " --- .. ..";
                s << (c < 8 ? " |" : "\n");
            }
        }
    }
    return s.str();
}

std::string withLine(const std::string& score, int lineNumber, const std::string& replacement) {
    std::istringstream in(score);
    std::ostringstream out;
    int n = 0;
    for (std::string line; std::getline(in, line);) out << (++n == lineNumber ? replacement : line) << "\n";
    return out.str();
}

std::string withoutLine(const std::string& score, int lineNumber) {
    std::istringstream in(score);
    std::ostringstream out;
    int n = 0;
    for (std::string line; std::getline(in, line);) {
        if (++n != lineNumber) out << line << "\n";
    }
    return out.str();
}

std::string compileError(const std::string& score) {
    std::istringstream in(score);
    try {
        compileScore(in, "fixture.txt");
    } catch (const ScoreError& e) {
        return e.what();
    }
    return "(compiled)";
}

TEST(SongScore, EncodesInstrumentFieldsTheWayTheReplayLoadsThem) {
    std::istringstream in(fixtureScore());
    const auto m = compileScore(in, "fixture.txt");
    ASSERT_EQ(m.size(), 6196u);
    // bell: carrier VIB+EG mult 1, modulator AM+KSR mult 7; KSL 1 is stored
    // as 11b and KSL 3 as 01b because the loader flips bit 7 when bit 6 is set.
    const std::vector<std::uint8_t> bell = {0x61, 0x97, 0xC5, 0x5E, 0xF4, 0xE5, 0x26, 0x37, 0x06, 0x01, 0x02, 0x50};
    EXPECT_EQ(std::vector<std::uint8_t>(m.begin(), m.begin() + 12), bell);
    // organ: additive, KSL 2 stays 10b, operators given in either order
    const std::vector<std::uint8_t> organ = {0x21, 0x02, 0x04, 0x86, 0xF0, 0xF0, 0x07, 0x07, 0x01, 0x00, 0x00, 0x00};
    EXPECT_EQ(std::vector<std::uint8_t>(m.begin() + 12, m.begin() + 24), organ);
    EXPECT_TRUE(std::all_of(m.begin() + 24, m.begin() + 1536, [](auto b) { return b == 0; }));
    EXPECT_EQ(m[1536 + 4], 0xFF);
    EXPECT_EQ(m[1536 + 5], 0x00);
    const std::vector<std::uint8_t> cells = {48, 0xA2, 0, 0, 0, 0};
    EXPECT_EQ(std::vector<std::uint8_t>(m.begin() + 1587, m.begin() + 1587 + 6), cells);  // C-4 with A2
    EXPECT_EQ(m[1587 + 18], kNoteKeyOff);
    EXPECT_EQ(m[1587 + 2 * 18 + 2], 0x80);  // instrument change on channel 1
    EXPECT_EQ(m[1587 + 2 * 18 + 3], 0x01);
    EXPECT_EQ(m[1587 + 3 * 18 + 16], 1);    // C#0, the lowest note
    EXPECT_EQ(m[1587 + 4 * 18 + 16], 96);   // C-8, the highest
    EXPECT_EQ(m[1587 + 4 * 18 + 17], 0xF0);
}

TEST(SongScore, RejectsAMalformedScoreNamingTheLine) {
    const std::string good = fixtureScore();
    const std::string row5 = "05 | --- .. .. | --- .. .. | --- .. .. | --- .. .. | --- .. .. | --- .. .. | --- .. .. | --- .. ..";
    struct Case {
        std::string score;
        std::string error;
    };
    const Case cases[] = {
        {withLine(good, 15, row5 + " | H-4 .. .."), "fixture.txt:15: note 'H-4' is not like C-4"},
        {withLine(good, 15, row5 + " | C-0 .. .."), "fixture.txt:15: note C-0 is outside C#0..C-8"},
        {withLine(good, 15, row5 + " | C#8 .. .."), "fixture.txt:15: note C#8 is outside"},
        {withLine(good, 15, row5 + " | C-4 .. 1"), "fixture.txt:15: effect '1' is not two hex digits"},
        {withLine(good, 15, row5 + " | C-4 01 .."), "fixture.txt:15: an instrument change takes the whole cell"},
        {withLine(good, 15, row5 + " | --- 05 .."), "fixture.txt:15: instrument 05 is not defined"},
        {withLine(good, 15, row5), "fixture.txt:15: a row needs 9 cells"},
        {withLine(good, 15, "06" + row5.substr(2) + " | --- .. .."), "fixture.txt:15: expected row 5, found row 06"},
        {withoutLine(good, 74), "fixture.txt:74: row 00 stands outside a pattern"},
        {withoutLine(good, 73), "fixture.txt:73: pattern 0 has 63 rows, needs 64"},
        {withLine(good, 3, "  carrier mult 1 level 64 ksl 1 attack 15 decay 4 sustain 2 release 6 wave 1 flags -"),
         "fixture.txt:3: 'level' must be 0..63, not '64'"},
        {withLine(good, 3, "  carrier mult 1 level 5 ksl 1 attack 15 decay 4 sustain 2 release 6 wave 1"),
         "fixture.txt:3: 'flags' is missing"},
        {withLine(good, 3, "  carrier mult 1 level 5 ksl 1 attack 15 decay 4 sustain 2 release 6 wave 1 flags loud"),
         "fixture.txt:3: unknown flag 'loud'"},
        {withLine(good, 3, "  carrier mult 1 level 5 ksl 1 attack 15 decay 4 sustain 2 release 6 wave 1 flags - colour 3"),
         "fixture.txt:3: unknown field 'colour'"},
        {withLine(good, 4, "  carrier mult 1 level 5 ksl 1 attack 15 decay 4 sustain 2 release 6 wave 1 flags -"),
         "fixture.txt:4: the carrier is given twice"},
        {withLine(good, 5, "instrument 0 organ connection additive feedback 0 tune 0"),
         "fixture.txt:5: instrument 0 is defined twice"},
        {withLine(good, 2, "instrument 0 bell connection fm feedback 8 tune 5"), "fixture.txt:2: 'feedback' must be 0..7"},
        {withLine(good, 8, "order 0 1 4 loop"), "fixture.txt:8: order entry '4' is not a pattern"},
        {withLine(good, 8, "order loop"), "fixture.txt:8: the order list must start with a pattern"},
        {withLine(good, 1, "tempo 125"), "fixture.txt:1: expected 'instrument', 'order', 'echo' or 'pattern'"},
        {withLine(good, 9 + 65 * 3, "pattern 2"), "fixture.txt:204: pattern 2 is given twice"},
    };
    for (const auto& c : cases) {
        const std::string error = compileError(c.score);
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << "expected: " << c.error << "\n     got: " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

TEST(SongScore, GeneratorExitsWithCode2AndOneLineOnABadScore) {
    const std::string score = testing::tempPath("bad_score.txt");
    const std::string output = testing::tempPath("bad_song.cpp");
    {
        std::FILE* f = std::fopen(score.c_str(), "w");
        ASSERT_NE(f, nullptr);
        const std::string text = withLine(fixtureScore(), 8, "order 0 1 2 3 loop 9");
        std::fputs(text.c_str(), f);
        std::fclose(f);
    }
    const std::string errors = testing::tempPath("bad_score.err");
    const std::string command = std::string(VEXIL_SONG_GENERATOR) + " " + score + " " + output + " 2>" + errors;
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(testing::readFile(errors), score + ":8: order entry '9' is not a pattern 0..3 or 'loop'\n");
    EXPECT_TRUE(testing::readFile(output).empty()) << "no module source is written for a bad score";
}

// ---- the rules of harmony the build holds the score to

// A score of four voices (a held organ with a quick release, a plucked
// voice that dies within four rows, a hi-hat of feedback noise and a pad
// that rings on for a second after its key-off), the given cells and
// nothing else; its pattern p row r is on line 16 + 65p + r.
struct Cell {
    int pattern, row, channel;
    std::string text;  // "C-4 .. .."
};

std::string harmonyScore(const std::vector<Cell>& cells, bool withEcho = false) {
    std::ostringstream s;
    s << "instrument 0 organ connection fm feedback 0 tune 0\n"                                          // 1
      << "  carrier mult 1 level 0 ksl 0 attack 15 decay 0 sustain 0 release 10 wave 0 flags hold\n"      // 2
      << "  modulator mult 1 level 40 ksl 0 attack 15 decay 0 sustain 0 release 10 wave 0 flags hold\n"   // 3
      << "instrument 1 pluck connection fm feedback 1 tune 0\n"                                          // 4
      << "  carrier mult 1 level 0 ksl 0 attack 15 decay 5 sustain 15 release 5 wave 0 flags -\n"         // 5
      << "  modulator mult 2 level 30 ksl 0 attack 15 decay 5 sustain 15 release 5 wave 0 flags -\n"      // 6
      << "instrument 2 hat connection fm feedback 7 tune 0\n"                                            // 7
      << "  carrier mult 15 level 0 ksl 0 attack 15 decay 5 sustain 15 release 5 wave 0 flags -\n"        // 8
      << "  modulator mult 15 level 4 ksl 0 attack 15 decay 5 sustain 15 release 5 wave 0 flags -\n"      // 9
      << "instrument 3 pad connection fm feedback 0 tune 0\n"                                            // 10
      << "  carrier mult 1 level 0 ksl 0 attack 15 decay 0 sustain 0 release 3 wave 0 flags hold\n"       // 11
      << "  modulator mult 1 level 40 ksl 0 attack 15 decay 0 sustain 0 release 3 wave 0 flags hold\n"    // 12
      << "order 0 1 2 3 loop\n"                                                                          // 13
      << (withEcho ? "echo channel 1 answers channel 0\n" : ";\n");                                      // 14
    for (int p = 0; p < 4; ++p) {
        s << "pattern " << p << "\n";
        for (int row = 0; row < 64; ++row) {
            char line[16];
            std::snprintf(line, sizeof line, "%02d", row);
            s << line;
            for (int c = 0; c < 9; ++c) {
                std::string text = "--- .. ..";
                for (const Cell& cell : cells) {
                    if (cell.pattern == p && cell.row == row && cell.channel == c) text = cell.text;
                }
                s << " | " << text;
            }
            s << "\n";
        }
    }
    return s.str();
}

std::vector<std::string> harmonyFaults(const std::string& text) {
    std::istringstream in(text);
    return scoreFaults(readScore(in, "score.txt"));
}

TEST(SongRules, RejectsVoicesThatClashAndKeepsTheOnesThatDoNot) {
    struct Case {
        std::string what;
        std::vector<Cell> cells;
        bool withEcho;
        std::string fault;  // "" for a score that keeps the rules
    };
    const Case cases[] = {
        {"a chord of held and plucked notes", {{0, 0, 0, "C-4 .. .."}, {0, 0, 1, "E-4 .. .."}, {0, 2, 1, "G-4 .. .."}}, false, ""},
        {"a minor second struck off the beat against a held note",
         {{0, 0, 0, "C-4 .. .."}, {0, 1, 1, "C#4 .. .."}}, false,
         "score.txt:17: pattern 0 row 1: pluck C#4 against organ C-4, a minor second"},
        {"a minor ninth two octaves apart", {{0, 0, 0, "E-3 .. .."}, {0, 2, 1, "F-5 .. .."}}, false,
         "score.txt:18: pattern 0 row 2: pluck F-5 against organ E-3, a minor ninth"},
        {"a spread major seventh is a colour", {{0, 0, 0, "C-3 .. .."}, {0, 4, 1, "B-4 .. .."}}, false, ""},
        {"a major seventh in close position on a beat", {{0, 0, 0, "C-4 .. .."}, {0, 4, 1, "B-4 .. .."}}, false,
         "score.txt:20: pattern 0 row 4: pluck B-4 against organ C-4, a major seventh in close position"},
        {"a major seventh in close position struck against a held note",
         {{0, 0, 0, "C-4 .. .."}, {0, 1, 1, "B-4 .. .."}}, false,
         "score.txt:17: pattern 0 row 1: pluck B-4 against organ C-4, a major seventh in close position"},
        {"a major seventh struck together off the beat, gone by the next beat",
         {{0, 1, 0, "C-4 .. .."}, {0, 2, 0, "=== .. .."}, {0, 1, 1, "B-4 .. .."}}, false, ""},
        {"a quick release has ended by the next row", {{0, 0, 0, "C-4 .. .."}, {0, 2, 0, "=== .. .."}, {0, 3, 1, "C#4 .. .."}},
         false, ""},
        {"a slow release still rings", {{0, 0, 3, "C-4 .. .."}, {0, 2, 3, "=== .. .."}, {0, 6, 1, "C#4 .. .."}}, false,
         "score.txt:22: pattern 0 row 6: pluck C#4 against pad C-4, a minor second"},
        {"a plucked note has died away",
         {{0, 0, 1, "C-4 .. .."}, {0, 8, 0, "C#4 .. .."}, {0, 10, 0, "=== .. .."}}, false, ""},
        // D-4 at 15 times its pitch would be a C#8 over the organ, were it a pitch
        {"feedback noise has no pitch", {{0, 0, 0, "C-4 .. .."}, {0, 0, 2, "D-4 .. .."}}, false, ""},
        {"a slide that bends a note into a clash", {{0, 0, 1, "C-4 .. .."}, {0, 0, 0, "D-4 .. .."}, {0, 1, 0, "--- .. 2F"}},
         false, "score.txt:17: pattern 0 row 1: organ C#4 against pluck C-4, a minor second"},
        // A-4 (F-number 577) 15 steps down is 45 cents flat, still an A; the next 15 bring it to G#4 as G#3 starts
        {"a note struck while a slide bends a semitone away from it",
         {{0, 0, 0, "A-4 .. .."}, {0, 1, 0, "--- .. 2F"}, {0, 2, 0, "--- .. 2F"}, {0, 3, 0, "--- .. 23"}, {0, 2, 1, "G#3 .. .."}},
         false, "score.txt:18: pattern 0 row 2: organ A-4 against pluck G#3, a minor ninth"},
        {"a slide that comes to rest between two notes", {{0, 0, 0, "D-4 .. .."}, {0, 1, 0, "--- .. 2F"}}, false,
         "score.txt:18: pattern 0 row 2: organ slides to C#4 and rests 33 cents off it"},
        {"a slide of a whole tone that rests on the note", {{0, 0, 0, "D-6 .. .."}, {0, 1, 0, "--- .. 2F"},
         {0, 2, 0, "--- .. 2F"}, {0, 3, 0, "--- .. 2C"}}, false, ""},
        {"a note held across the loop's seam", {{3, 60, 0, "C-4 .. .."}, {0, 0, 1, "C#4 .. .."}}, false,
         "score.txt:16: pattern 0 row 0: pluck C#4 against organ C-4, a minor second"},
        {"an echo that starts under the note it echoes", {{0, 0, 0, "E-4 .. .."}, {0, 4, 0, "=== .. .."}, {0, 3, 1, "E-4 .. .."}},
         true, "score.txt:19: pattern 0 row 3: the echo starts E-4 while organ E-4 still sounds"},
        {"an echo that starts over the lead's next note, held",
         {{0, 0, 0, "E-4 .. .."}, {0, 2, 0, "G-4 .. .."}, {0, 6, 0, "=== .. .."}, {0, 3, 1, "E-4 .. .."}}, true,
         "score.txt:19: pattern 0 row 3: the echo starts E-4 while organ G-4 still sounds"},
        {"the lead that comes back while its echo still rings",
         {{0, 0, 0, "E-4 .. .."}, {0, 2, 0, "=== .. .."}, {0, 3, 1, "E-4 .. .."}, {0, 5, 0, "G-4 .. .."},
          {0, 7, 0, "=== .. .."}}, true, "score.txt:21: pattern 0 row 5: organ G-4 starts while the echo's E-4 still sounds"},
        {"the lead that comes back once its echo has died away",
         {{0, 0, 0, "E-4 .. .."}, {0, 2, 0, "=== .. .."}, {0, 3, 1, "E-4 .. .."}, {0, 8, 0, "G-4 .. .."},
          {0, 10, 0, "=== .. .."}}, true, ""},
        {"an echo that answers once the note has ended",
         {{0, 0, 0, "E-4 .. .."}, {0, 2, 0, "=== .. .."}, {0, 3, 1, "E-4 .. .."}}, true, ""},
        {"an accompaniment struck in unison with the lead on a beat",
         {{0, 0, 0, "E-4 .. .."}, {0, 4, 3, "E-4 .. .."}}, true,
         "score.txt:20: pattern 0 row 4: pad E-4 in unison with organ E-4 on a beat"},
        {"the lead struck on a beat onto the accompaniment's note",
         {{0, 0, 3, "G-4 .. .."}, {0, 8, 0, "G-4 .. .."}}, true,
         "score.txt:24: pattern 0 row 8: pad G-4 in unison with organ G-4 on a beat"},
        {"a unison off the beat passes", {{0, 0, 0, "E-4 .. .."}, {0, 2, 3, "E-4 .. .."}, {0, 3, 3, "=== .. .."}}, true, ""},
        {"an octave on a beat is no unison", {{0, 0, 0, "E-4 .. .."}, {0, 4, 3, "E-3 .. .."}}, true, ""},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> faults = harmonyFaults(harmonyScore(c.cells, c.withEcho));
        if (c.fault.empty()) {
            EXPECT_TRUE(faults.empty()) << c.what << ": " << (faults.empty() ? "" : faults.front());
        } else {
            ASSERT_FALSE(faults.empty()) << c.what << ": no fault found";
            EXPECT_EQ(faults.front(), c.fault) << c.what;
        }
    }
}

// The score the build compiled into the intro keeps every rule, echo included.
TEST(SongRules, TheIntroSongKeepsThem) {
    const std::string path = std::string(VEXIL_SOURCE_DIR) + "/data/song/score.txt";
    std::ifstream in(path);
    ASSERT_TRUE(in) << path;
    const Score score = readScore(in, "score.txt");
    EXPECT_EQ(score.module, songBytes()) << "the embedded module is not the score's";
    ASSERT_TRUE(score.echo.has_value());
    for (const std::string& fault : scoreFaults(score)) ADD_FAILURE() << fault;
}

TEST(SongRules, GeneratorRefusesAScoreThatBreaksOne) {
    const std::string score = testing::tempPath("clashing_score.txt");
    const std::string output = testing::tempPath("clashing_song.cpp");
    {
        std::ofstream f(score);
        f << harmonyScore({{0, 0, 0, "C-4 .. .."}, {0, 1, 1, "C#4 .. .."}});
    }
    const std::string errors = testing::tempPath("clashing_score.err");
    const std::string command = std::string(VEXIL_SONG_GENERATOR) + " " + score + " " + output + " 2>" + errors;
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(testing::readFile(errors), score + ":17: pattern 0 row 1: pluck C#4 against organ C-4, a minor second\n" +
                                             score + ":18: pattern 0 row 2: pluck C#4 against organ C-4, a minor second\n" +
                                             score + ":19: pattern 0 row 3: pluck C#4 against organ C-4, a minor second\n");
    EXPECT_TRUE(testing::readFile(output).empty()) << "no module source is written for a score that clashes";
}

}  // namespace
}  // namespace vexil::song
