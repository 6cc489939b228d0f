#pragma once
// Small made-up songs in the HSC layout for the music tests and benchmarks.
#include <array>
#include <cstdint>
#include <initializer_list>

#include "machine/music_module.h"

namespace vexil::testing {

class FixtureSong {
public:
    static constexpr std::uint8_t kKeyOff = 0x7F;
    static constexpr std::uint8_t kSpeedOneTick = 0xF0;
    static constexpr std::uint8_t kPatternBreak = 0x01;

    FixtureSong() { bytes_[kMusicOrderListOffset] = 0xFF; }

    // Instrument bytes in file order (see the instrument table of the format).
    FixtureSong& instrument(int number, const std::array<std::uint8_t, 12>& bytes) {
        for (int i = 0; i < 12; ++i) bytes_[number * 12 + i] = bytes[i];
        return *this;
    }
    FixtureSong& order(std::initializer_list<std::uint8_t> entries) {
        int i = 0;
        for (std::uint8_t e : entries) bytes_[kMusicOrderListOffset + i++] = e;
        return *this;
    }
    FixtureSong& cell(int pattern, int row, int channel, std::uint8_t note, std::uint8_t effect = 0) {
        const std::size_t at = kMusicPatternsOffset + pattern * 1152 + (row * 9 + channel) * 2;
        bytes_[at] = note;
        bytes_[at + 1] = effect;
        return *this;
    }
    MusicModule module() const { return MusicModule(bytes_); }

private:
    std::array<std::uint8_t, kMusicModuleBytes> bytes_{};
};

// Loud enough to measure a fade of 47 dB on: both operators at full level.
inline constexpr std::array<std::uint8_t, 12> kOrgan = {0x21, 0x22, 0x00, 0x00, 0xF0, 0xF0, 0x07, 0x07, 0x01, 0, 0, 0};
inline constexpr std::array<std::uint8_t, 12> kBass = {0x21, 0x21, 0x00, 0x1C, 0xF4, 0xF6, 0x4A, 0x58, 0x06, 0, 0, 0};
inline constexpr std::array<std::uint8_t, 12> kLead = {0x61, 0x21, 0x04, 0x1A, 0xF3, 0xF2, 0x26, 0x36, 0x0A, 0, 0, 0};

// One organ note on channel 0, keyed once and held for ever; one tick per
// row and a pattern break after row 7. Position 0 plays the note, then the
// song goes round the empty positions 1, 2, 1, 2 ... (the jump at position 3)
// every 8 ticks while the note sounds on.
inline FixtureSong heldNoteSong() {
    FixtureSong s;
    s.instrument(0, kOrgan).order({0, 1, 2, 0x81});
    for (int p = 0; p < 3; ++p) {
        s.cell(p, 0, 8, 0, FixtureSong::kSpeedOneTick).cell(p, 7, 8, 0, FixtureSong::kPatternBreak);
    }
    s.cell(0, 0, 0, 45);  // A3
    return s;
}

// A short tune on three channels: a held organ chord root, a bass line and a
// lead with key-offs, two patterns of 32 rows at the default speed.
inline FixtureSong tuneSong() {
    FixtureSong s;
    s.instrument(0, kOrgan).instrument(1, kBass).instrument(2, kLead).order({0, 1, 0xFF});
    const std::uint8_t bass[2][4] = {{25, 25, 30, 32}, {22, 22, 27, 29}};
    const std::uint8_t lead[2][8] = {{57, 60, 64, 62, 60, 59, 57, 55}, {53, 57, 60, 59, 57, 55, 53, 52}};
    for (int p = 0; p < 2; ++p) {
        s.cell(p, 0, 0, p == 0 ? 45 : 41);
        for (int i = 0; i < 4; ++i) s.cell(p, i * 8, 1, bass[p][i]).cell(p, i * 8 + 6, 1, FixtureSong::kKeyOff);
        for (int i = 0; i < 8; ++i) s.cell(p, i * 4, 2, lead[p][i]).cell(p, i * 4 + 3, 2, FixtureSong::kKeyOff);
        s.cell(p, 31, 8, 0, FixtureSong::kPatternBreak);
    }
    return s;
}

}  // namespace vexil::testing
