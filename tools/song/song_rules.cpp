#include "song_rules.h"

#include <array>
#include <cmath>
#include <limits>
#include <set>

namespace vexil::song {

namespace {

constexpr double kTickSeconds = 65536.0 / 1193182.0;
constexpr double kForever = std::numeric_limits<double>::infinity();
// The replay's F-numbers for the twelve notes of a block (C# .. C).
constexpr std::array<int, 12> kNoteFNumbers = {363, 385, 408, 432, 458, 485, 514, 544, 577, 611, 647, 686};

// How long an envelope rate takes to fall 20 dB; rate 0 never moves.
double twentyDbSeconds(int rate) { return rate == 0 ? kForever : 5.8 / std::exp2(rate - 1); }

double multiple(int mult) {
    if (mult == 0) return 0.5;
    if (mult <= 10) return mult;
    if (mult == 11) return 10;
    return mult <= 13 ? 12 : 15;
}

// One operator's part of an instrument, as far as hearing it goes.
struct Operator {
    bool held = false;  // sustains while keyed
    double multiple = 1;
    int attack = 0, decay = 0, sustain = 0, release = 0;

    // From the key-on: how long a note that is never keyed off sounds (not
    // at all without an attack, as an undefined instrument's).
    double dyingSeconds() const {
        if (attack == 0) return -kForever;
        if (held) return kForever;
        const double sustainDb = sustain == 15 ? 93 : 3.0 * sustain;
        if (sustainDb >= 20) return twentyDbSeconds(decay);
        const double toSustain = sustainDb > 0 ? twentyDbSeconds(decay) * sustainDb / 20 : 0;
        return toSustain + twentyDbSeconds(release) * (20 - sustainDb) / 20;
    }
};

struct Instrument {
    Operator carrier, modulator;
    bool additive = false;
    int feedback = 0;
    int modulatorLevel = 0;
    int tune = 0;
};

Instrument instrumentAt(const std::vector<std::uint8_t>& module, int number) {
    const std::uint8_t* b = module.data() + static_cast<std::size_t>(number) * kInstrumentBytes;
    auto op = [](std::uint8_t character, std::uint8_t attackDecay, std::uint8_t sustainRelease) {
        Operator o;
        o.held = (character & 0x20) != 0;
        o.multiple = multiple(character & 15);
        o.attack = attackDecay >> 4;
        o.decay = attackDecay & 15;
        o.sustain = sustainRelease >> 4;
        o.release = sustainRelease & 15;
        return o;
    };
    Instrument i;
    i.carrier = op(b[0], b[4], b[6]);
    i.modulator = op(b[1], b[5], b[7]);
    i.additive = (b[8] & 1) != 0;
    i.feedback = (b[8] >> 1) & 7;
    i.modulatorLevel = b[3] & 63;
    i.tune = b[11] >> 4;
    return i;
}

std::string noteName(int midi) {
    static constexpr std::array<const char*, 12> kNames = {"C-", "C#", "D-", "D#", "E-", "F-",
                                                           "F#", "G-", "G#", "A-", "A#", "B-"};
    return std::string(kNames[static_cast<std::size_t>(midi % 12)]) + std::to_string(midi / 12 - 1);
}

struct Channel {
    int instrument = 0;
    int feedback = 0;  // as the instrument gives it, or a 6x effect
    bool played = false;
    int fNumber = 0, block = 0, slide = 0;
    int slideBefore = 0;   // the slide before this row's step
    bool sliding = false;  // a slide moved the note on the row before
    double onset = 0;
    // When each heard operator has fallen 20 dB: carrier, modulator.
    std::array<double, 2> ends = {-1, -1};
};

// A pitch sounding at a row, on one operator of one channel: one that is
// still within 20 dB of its level a tick into the row.
struct Sounding {
    int channel;
    int midi;
    bool startsHere;
};

class Checker {
public:
    explicit Checker(const Score& score) : score_(score) {
        for (int c = 0; c < static_cast<int>(kChannels); ++c) {
            channels_[static_cast<std::size_t>(c)].instrument = c;
            channels_[static_cast<std::size_t>(c)].feedback = instrumentAt(score.module, c).feedback;
        }
    }

    std::vector<std::string> run() {
        for (int pass = 0; pass < 2; ++pass) playOrderList();
        return faults_;
    }

private:
    void playOrderList() {
        for (std::size_t position = 0; position < kOrderListBytes; ++position) {
            const std::uint8_t entry = score_.module[kOrderListOffset + position];
            if (entry >= kSongPatterns) return;  // the loop's end, or a jump
            for (int row = 0; row < static_cast<int>(kRowsPerPattern); ++row) {
                if (playRow(entry, row)) break;
            }
        }
    }

    const std::uint8_t* cell(int pattern, int row, int channel) const {
        return score_.module.data() + kPatternsOffset + static_cast<std::size_t>(pattern) * kPatternBytes +
               static_cast<std::size_t>(row * static_cast<int>(kChannels) + channel) * 2;
    }

    // Plays one row's cells, then checks what sounds; true after a break.
    bool playRow(int pattern, int row) {
        bool breaks = false;
        for (int c = 0; c < static_cast<int>(kChannels); ++c) {
            const std::uint8_t* cl = cell(pattern, row, c);
            if ((cl[1] >> 4) == 0xF && cl[0] < kInstrumentCell) ticksPerRow_ = (cl[1] & 15) + 1;
            if (cl[1] == 0x01 && cl[0] < kInstrumentCell) breaks = true;
        }
        for (int c = 0; c < static_cast<int>(kChannels); ++c) {
            checkSlideRests(pattern, row, c, cell(pattern, row, c));
            play(c, cell(pattern, row, c));
        }
        check(pattern, row);
        now_ += ticksPerRow_ * kTickSeconds;
        return breaks;
    }

    void play(int c, const std::uint8_t* cl) {
        Channel& ch = channels_[static_cast<std::size_t>(c)];
        const std::uint8_t note = cl[0], effect = cl[1];
        if (note >= kInstrumentCell) {
            ch.instrument = effect;
            ch.feedback = instrumentAt(score_.module, effect).feedback;
            ch.ends = {-1, -1};
            return;
        }
        const Instrument ins = instrumentAt(score_.module, ch.instrument);
        if (note >= kNoteLowest && note <= kNoteHighest) {
            ch.played = true;
            ch.fNumber = kNoteFNumbers[static_cast<std::size_t>((note - 1) % 12)] + ins.tune;
            ch.block = (note - 1) / 12;
            ch.slide = 0;
            ch.onset = now_;
            ch.ends = {now_ + ins.carrier.dyingSeconds(), now_ + ins.modulator.dyingSeconds()};
        } else if (note == kNoteKeyOff) {
            const std::array<const Operator*, 2> ops = {&ins.carrier, &ins.modulator};
            for (std::size_t o = 0; o < 2; ++o) {
                if (ch.ends[o] > now_) ch.ends[o] = std::min(ch.ends[o], now_ + twentyDbSeconds(ops[o]->release));
            }
        }
        const int kind = effect >> 4;
        ch.sliding = (kind == 1 || kind == 2) && ch.played;
        ch.slideBefore = ch.slide;
        if (ch.sliding) ch.slide += kind == 1 ? (effect & 15) : -(effect & 15);
        if (kind == 6) ch.feedback = effect & 7;
    }

    // A slide is heard where it stops, so it has to stop on a note the
    // replay plays: within 15 cents of one of its F-numbers in the block or
    // of the notes an octave step away (C as 686 / 2, C# as 363 * 2).
    void checkSlideRests(int pattern, int row, int c, const std::uint8_t* cl) {
        const Channel& ch = channels_[static_cast<std::size_t>(c)];
        const int kind = cl[1] >> 4;
        if (!ch.sliding || (cl[0] < kInstrumentCell && (kind == 1 || kind == 2)) || ch.ends[0] <= now_) return;
        const Instrument ins = instrumentAt(score_.module, ch.instrument);
        const double heard = ch.fNumber + ch.slide;
        double off = kForever;
        for (const int f : kNoteFNumbers) {
            for (const double note : {double(f + ins.tune), (f + ins.tune) / 2.0, (f + ins.tune) * 2.0}) {
                off = std::min(off, std::abs(1200 * std::log2(heard / note)));
            }
        }
        if (off > 15) {
            fault(pattern, row, score_.instrumentNames[static_cast<std::size_t>(ch.instrument)] + " slides to " +
                                    noteName(pitchOf(ch, ins.carrier)) + " and rests " +
                                    std::to_string(std::lround(off)) + " cents off it");
        }
    }

    // The note as played, then bent by the slide: measured from the note's
    // own F-number, so that the replay's table (a few cents flat of A-440
    // throughout) does not decide which note a bend is nearest.
    static double exactPitch(const Channel& ch, const Operator& op, int slide) {
        const double hz = ch.fNumber * 49716.0 * std::exp2(ch.block) / 1048576.0 * op.multiple;
        const double played = std::round(69 + 12 * std::log2(hz / 440));
        return played + 12 * std::log2(double(ch.fNumber + slide) / ch.fNumber);
    }

    int pitchOf(const Channel& ch, const Operator& op) const {
        return static_cast<int>(std::lround(exactPitch(ch, op, ch.slide)));
    }

    // A bending note is heard at every note between where the row before
    // left it and where this row's step puts it: an A bent toward G# still
    // sounds as the A against a G# that starts on its way down.
    static void addPitches(std::vector<Sounding>& heard, int c, const Channel& ch, const Operator& op, bool starts) {
        const long from = std::lround(exactPitch(ch, op, ch.slideBefore));
        const long to = std::lround(exactPitch(ch, op, ch.slide));
        for (long midi = std::min(from, to); midi <= std::max(from, to); ++midi) {
            heard.push_back({c, static_cast<int>(midi), starts});
        }
    }

    std::vector<Sounding> sounding() const {
        std::vector<Sounding> heard;
        for (int c = 0; c < static_cast<int>(kChannels); ++c) {
            const Channel& ch = channels_[static_cast<std::size_t>(c)];
            if (!ch.played) continue;
            const Instrument ins = instrumentAt(score_.module, ch.instrument);
            const bool starts = ch.onset == now_;
            // Feedback 7 on a strong modulator makes an FM voice noise; an
            // additive voice's modulator is noise from feedback 6 up.
            const bool carrierPitched = ins.additive || ch.feedback < 7 || ins.modulatorLevel >= 24;
            if (carrierPitched && ch.ends[0] > now_ + kTickSeconds) addPitches(heard, c, ch, ins.carrier, starts);
            if (ins.additive && ch.feedback < 6 && ch.ends[1] > now_ + kTickSeconds) {
                addPitches(heard, c, ch, ins.modulator, starts);
            }
        }
        return heard;
    }

    std::string voice(const Sounding& s) const {
        const Channel& ch = channels_[static_cast<std::size_t>(s.channel)];
        return score_.instrumentNames[static_cast<std::size_t>(ch.instrument)] + " " + noteName(s.midi);
    }

    void fault(int pattern, int row, const std::string& what) {
        std::string line = score_.fileName + ":" +
                       std::to_string(score_.rowLines[static_cast<std::size_t>(pattern)][static_cast<std::size_t>(row)]) +
                       ": pattern " + std::to_string(pattern) + " row " + std::to_string(row) + ": " + what;
        if (seen_.insert(line).second) faults_.push_back(std::move(line));
    }

    void check(int pattern, int row) {
        const std::vector<Sounding> heard = sounding();
        const bool strong = row % kRowsPerBeat == 0;
        for (std::size_t i = 0; i < heard.size(); ++i) {
            for (std::size_t j = 0; j < heard.size(); ++j) {
                const Sounding& low = heard[i];
                const Sounding& high = heard[j];
                if (low.channel == high.channel || high.midi <= low.midi) continue;
                const int apart = high.midi - low.midi;
                if (!low.startsHere && !high.startsHere && !strong && apart % 12 != 1) continue;
                if (apart % 12 == 1) {
                    fault(pattern, row, voice(high) + " against " + voice(low) + ", a minor " +
                                            (apart == 1 ? "second" : "ninth"));
                } else if (apart == 11 && (strong || low.startsHere != high.startsHere)) {
                    fault(pattern, row, voice(high) + " against " + voice(low) + ", a major seventh in close position");
                }
            }
        }
        if (!score_.echo) return;
        // The lead doubled at the same pitch on a beat reads as one voice
        // swallowing the other: the accompaniment gives way to the tune.
        for (const Sounding& l : heard) {
            if (!strong || l.channel != score_.echo->of) continue;
            for (const Sounding& s : heard) {
                if (s.channel != l.channel && s.midi == l.midi && (s.startsHere || l.startsHere)) {
                    fault(pattern, row, voice(s) + " in unison with " + voice(l) + " on a beat");
                }
            }
        }
        for (const Sounding& e : heard) {
            if (e.channel != score_.echo->channel || !e.startsHere) continue;
            for (const Sounding& l : heard) {
                if (l.channel == score_.echo->of) {
                    fault(pattern, row, "the echo starts " + noteName(e.midi) + " while " + voice(l) + " still sounds");
                }
            }
        }
        // The other way round too: an echo still ringing when the lead comes
        // back blurs the lead's entry, so the echo lets go a row before it.
        for (const Sounding& l : heard) {
            if (l.channel != score_.echo->of || !l.startsHere) continue;
            for (const Sounding& e : heard) {
                if (e.channel == score_.echo->channel) {
                    fault(pattern, row, voice(l) + " starts while the echo's " + noteName(e.midi) + " still sounds");
                }
            }
        }
    }

    const Score& score_;
    std::array<Channel, kChannels> channels_{};
    std::vector<std::string> faults_;  // in the order the song plays them
    std::set<std::string> seen_;        // each once, though the song plays twice
    int ticksPerRow_ = 2;
    double now_ = 0;
};

}  // namespace

std::vector<std::string> scoreFaults(const Score& score) { return Checker(score).run(); }

}  // namespace vexil::song
