/*
 * Turns a text score into the bytes of an HSC module, and prints such bytes as C++ source. Reader
 * hands out lines split into words, and readScore() picks a branch by each line's first word:
 * parseInstrument() and parsePattern() take further lines from the same Reader, while order and
 * echo lines are handled in place. The results are copied to fixed offsets in one zeroed module;
 * instrument names, row lines and the echo pair are kept beside it for the harmony check. The
 * first fault throws ScoreError through Reader::fail(), so no half-built score is returned. An
 * instrument has to be defined above the patterns that use it; the other sections may come in any
 * order.
 */
#include "song_score.h"

#include <array>
#include <cstdio>
#include <map>
#include <optional>
#include <sstream>

namespace vexil::song {

namespace {

// Comments run from ';' to the end of the line ('#' is part of note names).
constexpr char kComment = ';';

// One score line cut into words, without its comment and its '|' marks. The number counts from 1
// and includes blank and comment lines, so that a fault names the line an editor shows.
struct Line {
    int number = 0;
    std::vector<std::string> words;
};

// Splits the stream into Lines and words the faults. It keeps a reference to the stream, which has
// to outlive it, and one position shared by all the parsers: a line taken by parsePattern() is not
// seen again by readScore().
class Reader {
public:
    Reader(std::istream& in, std::string fileName) : in_(in), fileName_(std::move(fileName)) {}

    // The next line with words on it, or nothing at the end of the score.
    std::optional<Line> next() {
        if (pushedBack_) {
            auto l = std::move(*pushedBack_);
            pushedBack_.reset();
            return l;
        }
        std::string text;
        while (std::getline(in_, text)) {
            ++lineNumber_;
            // The comment goes before the split, so a line holding nothing else ends up without
            // words and is skipped below.
            if (const auto c = text.find(kComment); c != std::string::npos) text.erase(c);
            Line l{lineNumber_, {}};
            std::istringstream words(text);
            for (std::string w; words >> w;) {
                // A '|' standing alone is a column mark for the eye and does not count as a word;
                // parsePattern() relies on this when it counts the words of a row. One written
                // against a note without a space stays part of that word.
                if (w != "|") l.words.push_back(w);
            }
            if (!l.words.empty()) return l;
        }
        return std::nullopt;
    }
    void pushBack(Line l) { pushedBack_ = std::move(l); }

    // Being noreturn, this lets the parsers use a value right after its check, as in 'if (!n)
    // fail(...)' followed by *n.
    [[noreturn]] void fail(int line, const std::string& what) const {
        throw ScoreError(fileName_ + ":" + std::to_string(line) + ": " + what);
    }
    // The number of the last line read; once next() has found the end it is the score's last line,
    // where faults about something absent are reported.
    int lastLine() const { return lineNumber_; }

private:
    std::istream& in_;
    std::string fileName_;
    int lineNumber_ = 0;
    std::optional<Line> pushedBack_;
};

// Digits alone are accepted, so a sign or a space gives nothing, while leading zeros are fine:
// "07" is 7. The limit of three digits keeps the value at 999 or less, so v cannot overflow
// whatever the score holds.
std::optional<int> parseDecimal(const std::string& s) {
    if (s.empty() || s.size() > 3) return std::nullopt;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

// Exactly two digits, in either case: "7F" gives 7, then 7 * 16 + 15 = 127.
std::optional<int> parseHexByte(const std::string& s) {
    if (s.size() != 2) return std::nullopt;
    int v = 0;
    for (char c : s) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else return std::nullopt;
        v = v * 16 + d;
    }
    return v;
}

// Key/value pairs after the leading words of a line, each key exactly once.
class Fields {
public:
    // The first parameter skips the words that are not pairs: 1 for an operator line, 3 for an
    // instrument header. The line and the reader are kept by reference, so both have to outlive
    // this object.
    Fields(const Reader& reader, const Line& line, std::size_t first) : reader_(reader), line_(line) {
        for (std::size_t i = first; i < line.words.size(); i += 2) {
            const std::string& key = line.words[i];
            if (i + 1 >= line.words.size()) reader.fail(line.number, "'" + key + "' has no value");
            // emplace() leaves an existing key alone and reports false, which is how a repeated
            // key is noticed.
            if (!values_.emplace(key, line.words[i + 1]).second) {
                reader.fail(line.number, "'" + key + "' is given twice");
            }
        }
    }
    // Takes the value out of the map as it returns it, so a key can be asked for once, and what is
    // left at the end is what no parser asked for.
    std::string text(const std::string& key) {
        const auto it = values_.find(key);
        if (it == values_.end()) reader_.fail(line_.number, "'" + key + "' is missing");
        std::string v = it->second;
        values_.erase(it);
        return v;
    }
    // Both bounds are allowed values. Text that is not a number is reported in the same way as a
    // number out of range.
    int number(const std::string& key, int lowest, int highest) {
        const std::string v = text(key);
        const auto n = parseDecimal(v);
        if (!n || *n < lowest || *n > highest) {
            reader_.fail(line_.number, "'" + key + "' must be " + std::to_string(lowest) + ".." +
                                           std::to_string(highest) + ", not '" + v + "'");
        }
        return *n;
    }
    // Call this after the last text() or number(), since a field not yet taken would count as
    // unknown. Of several unknown fields, the first in the map's sorted order is named.
    void expectNoMore() const {
        if (!values_.empty()) reader_.fail(line_.number, "unknown field '" + values_.begin()->first + "'");
    }

private:
    const Reader& reader_;
    const Line& line_;
    std::map<std::string, std::string> values_;
};

// The register values of one operator. parseInstrument() interleaves those of the carrier and the
// modulator, so this struct's order is not the file's.
struct OperatorBytes {
    std::uint8_t character = 0;  // 20h: AM, VIB, EG type, KSR, MULT
    std::uint8_t level = 0;      // 40h: KSL and total level, as stored in the file
    std::uint8_t attackDecay = 0;
    std::uint8_t sustainRelease = 0;
    std::uint8_t wave = 0;
};

// The kit flips KSL bit 7 whenever bit 6 is set when it loads a level byte;
// storing the flipped value makes the chip receive the register we mean.
std::uint8_t storedLevelByte(int ksl, int level) {
    // The shift binds tighter than the '|'. With ksl 1 and level 10, reg is 0x4A; bit 6 moved up
    // one place gives 0x80, and the stored byte is 0xCA. With ksl 2, bit 6 is clear and 0x80 stays
    // as it is. Bit 6 itself never changes, so a second flip restores reg.
    const auto reg = static_cast<std::uint8_t>(ksl << 6 | level);
    return static_cast<std::uint8_t>(reg ^ ((reg & 0x40) << 1));
}

OperatorBytes parseOperator(const Reader& reader, const Line& line) {
    Fields f(reader, line, 1);
    OperatorBytes op;
    const int mult = f.number("mult", 0, 15);
    const int level = f.number("level", 0, 63);
    const int ksl = f.number("ksl", 0, 3);
    const int attack = f.number("attack", 0, 15);
    const int decay = f.number("decay", 0, 15);
    const int sustain = f.number("sustain", 0, 15);
    const int release = f.number("release", 0, 15);
    const int wave = f.number("wave", 0, 3);
    const std::string flags = f.text("flags");
    // Every known field has been taken by now, so a misspelt key shows up as a missing field
    // first, and an extra one is caught here.
    f.expectNoMore();

    // Flags are joined by '+', and "-" stands for none. "am+hold" gives 0x80 | 0x20 = 0xA0, which
    // with mult 1 makes the character byte 0xA1; mult is at most 15, so it cannot reach the flag
    // bits.
    int bits = 0;
    if (flags != "-") {
        std::istringstream list(flags);
        for (std::string flag; std::getline(list, flag, '+');) {
            int bit = 0;
            if (flag == "am") bit = 0x80;
            else if (flag == "vib") bit = 0x40;
            else if (flag == "hold") bit = 0x20;
            else if (flag == "ksr") bit = 0x10;
            else reader.fail(line.number, "unknown flag '" + flag + "' (am, vib, hold, ksr or -)");
            if (bits & bit) reader.fail(line.number, "flag '" + flag + "' is given twice");
            bits |= bit;
        }
    }
    op.character = static_cast<std::uint8_t>(bits | mult);
    op.level = storedLevelByte(ksl, level);
    // Two values of 0..15 share a byte, the first in the high half: attack 15 and decay 4 give
    // 0xF4.
    op.attackDecay = static_cast<std::uint8_t>(attack << 4 | decay);
    op.sustainRelease = static_cast<std::uint8_t>(sustain << 4 | release);
    op.wave = static_cast<std::uint8_t>(wave);
    return op;
}

using Instrument = std::array<std::uint8_t, kInstrumentBytes>;

// Reads the header's fields and then the next two lines as the operators. The bytes come back in
// the module's order, which instrumentAt() in song_rules.cpp reads by index.
Instrument parseInstrument(Reader& reader, const Line& header) {
    // instrument <number> <name> connection fm|additive feedback F tune T
    if (header.words.size() < 3) reader.fail(header.number, "an instrument needs a number and a name");
    Fields f(reader, header, 3);
    const std::string connection = f.text("connection");
    if (connection != "fm" && connection != "additive") {
        reader.fail(header.number, "'connection' must be fm or additive, not '" + connection + "'");
    }
    const int feedback = f.number("feedback", 0, 7);
    const int tune = f.number("tune", 0, 15);
    f.expectNoMore();

    std::optional<OperatorBytes> carrier, modulator;
    // The operators may come in either order. Since a second line for the same slot is refused,
    // two passes without a fault mean that both are filled, and the return below can dereference
    // them unchecked.
    for (int i = 0; i < 2; ++i) {
        auto line = reader.next();
        if (!line) reader.fail(reader.lastLine(), "instrument '" + header.words[2] + "' ends without its operators");
        const std::string& which = line->words[0];
        if (which != "carrier" && which != "modulator") {
            reader.fail(line->number, "expected a 'carrier' or 'modulator' line, found '" + which + "'");
        }
        auto& slot = which == "carrier" ? carrier : modulator;
        if (slot) reader.fail(line->number, "the " + which + " is given twice");
        slot = parseOperator(reader, *line);
    }
    // Carrier and modulator alternate for character, level, attack and decay, sustain and release,
    // and wave. The ninth byte holds feedback above the connection bit, so feedback 7 with
    // additive is 7 << 1 | 1 = 15. The last holds tune in its high half, so tune 3 is stored as
    // 0x30.
    return Instrument{carrier->character, modulator->character, carrier->level, modulator->level,
                      carrier->attackDecay, modulator->attackDecay, carrier->sustainRelease,
                      modulator->sustainRelease,
                      static_cast<std::uint8_t>(feedback << 1 | (connection == "additive" ? 1 : 0)),
                      carrier->wave, modulator->wave, static_cast<std::uint8_t>(tune << 4)};
}

// "C-4", "C#4" .. ; C-4 is note byte 48, so byte = 12 * octave + semitone.
std::optional<int> parseNoteName(const std::string& s) {
    static constexpr std::array<const char*, 12> kNames = {"C-", "C#", "D-", "D#", "E-", "F-",
                                                           "F#", "G-", "G#", "A-", "A#", "B-"};
    // The length is checked first, so s[2] exists. The octave is one digit, and the result can lie
    // outside the playable notes: C-0 gives 0 and B-9 gives 119, which parseCell() refuses.
    if (s.size() != 3 || s[2] < '0' || s[2] > '9') return std::nullopt;
    for (int semitone = 0; semitone < 12; ++semitone) {
        if (s.compare(0, 2, kNames[semitone]) == 0) return 12 * (s[2] - '0') + semitone;
    }
    return std::nullopt;
}

// Gives the two bytes of a cell: note and effect, or the instrument mark and an instrument number.
// The table of defined instruments holds those read so far, which is why a definition has to come
// before its use.
std::array<std::uint8_t, 2> parseCell(const Reader& reader, int line, const std::string& note,
                                      const std::string& instrument, const std::string& effect,
                                      const std::array<bool, kInstrumentCount>& defined) {
    // An effect written ".." and one written "00" give the same byte, 0.
    std::uint8_t effectByte = 0;
    if (effect != "..") {
        const auto e = parseHexByte(effect);
        if (!e) reader.fail(line, "effect '" + effect + "' is not two hex digits or '..'");
        effectByte = static_cast<std::uint8_t>(*e);
    }
    if (instrument != "..") {
        // Cells write the instrument in hex while the 'instrument' line numbers it in decimal:
        // instrument 16 is "10" here.
        const auto i = parseHexByte(instrument);
        if (!i || *i >= static_cast<int>(kInstrumentCount)) {
            reader.fail(line, "instrument '" + instrument + "' is not 00..7F or '..'");
        }
        if (!defined[static_cast<std::size_t>(*i)]) reader.fail(line, "instrument " + instrument + " is not defined");
        // The instrument number takes the place of the effect byte, and the mark that of the note,
        // so neither can be given in the same cell. Even an effect of "00" is refused here.
        if (note != "---" || effect != "..") {
            reader.fail(line, "an instrument change takes the whole cell: write '--- " + instrument + " ..'");
        }
        return {kInstrumentCell, static_cast<std::uint8_t>(*i)};
    }
    if (note == "---") return {kNoteNone, effectByte};
    if (note == "===") return {kNoteKeyOff, effectByte};
    const auto n = parseNoteName(note);
    if (!n) reader.fail(line, "note '" + note + "' is not like C-4, C#4, --- or ===");
    if (*n < kNoteLowest || *n > kNoteHighest) reader.fail(line, "note " + note + " is outside C#0..C-8");
    return {static_cast<std::uint8_t>(*n), effectByte};
}

using Pattern = std::array<std::uint8_t, kPatternBytes>;

// Reads the 64 rows that follow a header whose second word the caller has checked. It fills
// rowLines as it goes, so that the harmony check can name a row's line in the score.
Pattern parsePattern(Reader& reader, const Line& header, const std::array<bool, kInstrumentCount>& defined,
                     std::array<int, kRowsPerPattern>& rowLines) {
    Pattern p{};
    for (std::size_t row = 0; row < kRowsPerPattern; ++row) {
        auto line = reader.next();
        // A line that does not start with a number, such as the next section's header, means that
        // the pattern ended early; so does the end of the score. In both cases 'row' is the count
        // of rows already read.
        const auto rowNumber = line ? parseDecimal(line->words[0]) : std::nullopt;
        if (!line || !rowNumber) {
            const int where = line ? line->number : reader.lastLine();
            reader.fail(where, "pattern " + header.words[1] + " has " + std::to_string(row) + " rows, needs " +
                                   std::to_string(kRowsPerPattern));
        }
        // Rows have to be numbered 0 to 63 without a gap, so a lost or doubled row is found where
        // it happens and does not shift the rest.
        if (*rowNumber != static_cast<int>(row)) {
            reader.fail(line->number, "expected row " + std::to_string(row) + ", found row " + line->words[0]);
        }
        rowLines[row] = line->number;
        // The row number is one word more than the 27 of the cells, and the message leaves it out
        // of its count.
        if (line->words.size() != 1 + 3 * kChannels) {
            reader.fail(line->number, "a row needs 9 cells of note, instrument and effect (27 words), found " +
                                          std::to_string(line->words.size() - 1) + " words");
        }
        for (std::size_t c = 0; c < kChannels; ++c) {
            // Word 0 is the row number, so channel 2 has its note, instrument and effect in words
            // 7, 8 and 9.
            const auto cell = parseCell(reader, line->number, line->words[1 + 3 * c], line->words[2 + 3 * c],
                                        line->words[3 + 3 * c], defined);
            // Cells lie row by row, two bytes each: row 1, channel 2 goes to bytes (1 * 9 + 2) * 2
            // = 22 and 23. Checker::cell() finds them by the same sum.
            p[(row * kChannels + c) * 2] = cell[0];
            p[(row * kChannels + c) * 2 + 1] = cell[1];
        }
    }
    return p;
}

}  // namespace

Score readScore(std::istream& score, const std::string& fileName) {
    Reader reader(score, fileName);
    Score result;
    result.fileName = fileName;
    std::vector<std::uint8_t>& module = result.module;
    // The zeros stand for whatever the score does not set: undefined instruments, and order
    // entries after the last one written, where 0 is also the number of pattern 0.
    module.assign(kModuleBytes, 0);
    std::array<bool, kInstrumentCount> defined{};
    std::array<bool, kSongPatterns> patternDone{};
    std::vector<std::pair<int, Line>> orderEntries;  // checked once every pattern is known
    bool haveOrder = false;

    while (auto line = reader.next()) {
        // next() skips lines without words, so there is a first word to look at.
        const std::string& what = line->words[0];
        if (what == "instrument") {
            const auto n = line->words.size() > 1 ? parseDecimal(line->words[1]) : std::nullopt;
            if (!n || *n >= static_cast<int>(kInstrumentCount)) {
                reader.fail(line->number, "instrument number must be 0..127");
            }
            if (defined[static_cast<std::size_t>(*n)]) reader.fail(line->number, "instrument " + line->words[1] + " is defined twice");
            // This has to run before words[2] is read below, since it is what refuses a header too
            // short to have a name.
            const Instrument bytes = parseInstrument(reader, *line);
            result.instrumentNames[static_cast<std::size_t>(*n)] = line->words[2];
            std::copy(bytes.begin(), bytes.end(), module.begin() + static_cast<std::ptrdiff_t>(*n * kInstrumentBytes));
            defined[static_cast<std::size_t>(*n)] = true;
        } else if (what == "order") {
            if (haveOrder) reader.fail(line->number, "the order list is given twice");
            haveOrder = true;
            // 'loop' counts as an entry too. This limit keeps the writes below inside the order
            // list, ahead of the pattern data.
            if (line->words.size() - 1 > kOrderListBytes) reader.fail(line->number, "the order list holds at most 51 entries");
            if (line->words.size() < 2 || line->words[1] == "loop") {
                reader.fail(line->number, "the order list must start with a pattern");
            }
            for (std::size_t i = 1; i < line->words.size(); ++i) {
                const std::string& w = line->words[i];
                std::uint8_t entry = kOrderEnd;
                if (w != "loop") {
                    // Only the range is checked here, so the list may name patterns that come
                    // later in the score; the end of this function makes sure they were all given.
                    const auto p = parseDecimal(w);
                    if (!p || *p >= static_cast<int>(kSongPatterns)) {
                        reader.fail(line->number, "order entry '" + w + "' is not a pattern 0..3 or 'loop'");
                    }
                    entry = static_cast<std::uint8_t>(*p);
                }
                module[kOrderListOffset + i - 1] = entry;
            }
        } else if (what == "pattern") {
            const auto n = line->words.size() == 2 ? parseDecimal(line->words[1]) : std::nullopt;
            if (!n || *n >= static_cast<int>(kSongPatterns)) reader.fail(line->number, "pattern number must be 0..3");
            if (patternDone[static_cast<std::size_t>(*n)]) reader.fail(line->number, "pattern " + line->words[1] + " is given twice");
            const Pattern p = parsePattern(reader, *line, defined, result.rowLines[static_cast<std::size_t>(*n)]);
            std::copy(p.begin(), p.end(), module.begin() + static_cast<std::ptrdiff_t>(kPatternsOffset + *n * kPatternBytes));
            patternDone[static_cast<std::size_t>(*n)] = true;
        } else if (what == "echo") {
            // echo channel E answers channel L
            const auto& w = line->words;
            // The size is tested before any word is indexed, and the condition below looks at e
            // and l first, so a short line fails without reading past its words. 'echo channel 5
            // answers channel 4' makes 5 the echo of 4; a channel cannot answer itself.
            const auto e = w.size() == 6 ? parseDecimal(w[2]) : std::nullopt;
            const auto l = w.size() == 6 ? parseDecimal(w[5]) : std::nullopt;
            if (!e || !l || w[1] != "channel" || w[3] != "answers" || w[4] != "channel" ||
                *e >= static_cast<int>(kChannels) || *l >= static_cast<int>(kChannels) || *e == *l) {
                reader.fail(line->number, "expected 'echo channel E answers channel L' with two channels 0..8");
            }
            if (result.echo) reader.fail(line->number, "the echo is given twice");
            result.echo = Score::Echo{*e, *l};
        } else if (parseDecimal(what)) {
            reader.fail(line->number, "row " + what + " stands outside a pattern (each holds 64 rows)");
        } else {
            reader.fail(line->number, "expected 'instrument', 'order', 'echo' or 'pattern', found '" + what + "'");
        }
    }
    // Sections can come in any order, so what is missing is known only once the whole score has
    // been read.
    if (!haveOrder) reader.fail(reader.lastLine(), "the score has no order list");
    for (std::size_t p = 0; p < kSongPatterns; ++p) {
        if (!patternDone[p]) reader.fail(reader.lastLine(), "pattern " + std::to_string(p) + " is missing");
    }
    return result;
}

// The module's bytes alone, for callers that need neither names nor row lines. Malformed scores
// throw as in readScore(), but the harmony rules of scoreFaults() are not applied.
std::vector<std::uint8_t> compileScore(std::istream& score, const std::string& fileName) {
    return readScore(score, fileName).module;
}

// Needs a module that reaches at least to kPatternsOffset, because the instruments and the order
// list are read without a look at its size. The number of patterns printed follows from the size.
std::string moduleAsCppSource(std::span<const std::uint8_t> module, const std::string& scoreName) {
    std::ostringstream s;
    s << "// Generated by song_generator from " << scoreName << ". Change the score, not this file.\n"
      << "#include <array>\n#include <cstdint>\n\n#include \"machine/music_module.h\"\n\n"
      << "namespace vexil {\n\nnamespace {\n"
      << "constexpr std::array<std::uint8_t, kMusicModuleBytes> kSong = {\n";
    // One instrument, a third of the order list or one pattern row per line.
    auto bytes = [&](std::size_t from, std::size_t count, std::size_t perLine) {
        // A line ends after perLine bytes or after the block's last byte, so the next block's
        // comment starts on a fresh line. The order list's 51 bytes make three lines of 17.
        for (std::size_t i = 0; i < count; ++i) {
            if (i % perLine == 0) s << "   ";
            // A byte prints as six characters, such as " 0x0F,", and with the closing zero takes
            // seven of the eight.
            char hex[8];
            std::snprintf(hex, sizeof hex, " 0x%02X,", module[from + i]);
            s << hex;
            if (i % perLine == perLine - 1 || i == count - 1) s << "\n";
        }
    };
    s << "    // 128 instruments of 12 bytes\n";
    bytes(0, kOrderListOffset, kInstrumentBytes);
    s << "    // order list, 51 song positions\n";
    bytes(kOrderListOffset, kOrderListBytes, 17);
    for (std::size_t p = 0; kPatternsOffset + (p + 1) * kPatternBytes <= module.size(); ++p) {
        s << "    // pattern " << p << ": 64 rows of 9 cells (note, effect)\n";
        bytes(kPatternsOffset + p * kPatternBytes, kPatternBytes, kChannels * 2);
    }
    // The division drops the remainder, so this is where the last whole pattern ends. A pattern is
    // 64 * 9 * 2 = 1152 bytes; with 4609 bytes after the offset, 4609 / 1152 = 4, and one byte is
    // left to print.
    const std::size_t tail = kPatternsOffset + (module.size() - kPatternsOffset) / kPatternBytes * kPatternBytes;
    if (tail < module.size()) {
        s << "    // trailing byte, never played\n";
        bytes(tail, module.size() - tail, 1);
    }
    s << "};\n}  // namespace\n\nMusicModule introSong() { return MusicModule(kSong); }\n\n}  // namespace vexil\n";
    return s.str();
}

}  // namespace vexil::song
