#pragma once
// Reads the song's readable score (instruments with their OPL2 fields, the
// order list and tracker-style patterns) and builds the HSC module bytes that
// the replay kit plays.
#include <array>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace vexil::song {

inline constexpr std::size_t kInstrumentCount = 128;
inline constexpr std::size_t kInstrumentBytes = 12;
inline constexpr std::size_t kOrderListBytes = 51;
inline constexpr std::size_t kRowsPerPattern = 64;
inline constexpr std::size_t kChannels = 9;
inline constexpr std::size_t kPatternBytes = kRowsPerPattern * kChannels * 2;
inline constexpr std::size_t kSongPatterns = 4;
inline constexpr std::size_t kOrderListOffset = kInstrumentCount * kInstrumentBytes;
inline constexpr std::size_t kPatternsOffset = kOrderListOffset + kOrderListBytes;
inline constexpr std::size_t kModuleBytes = kPatternsOffset + kSongPatterns * kPatternBytes + 1;

// Note bytes as the replay kit reads them.
inline constexpr std::uint8_t kNoteNone = 0x00;
inline constexpr std::uint8_t kNoteLowest = 1;    // C#0
inline constexpr std::uint8_t kNoteHighest = 96;  // C8
inline constexpr std::uint8_t kNoteKeyOff = 0x7F;
inline constexpr std::uint8_t kInstrumentCell = 0x80;
inline constexpr std::uint8_t kOrderEnd = 0xFF;

// A malformed score: what() is one line, "file:line: what is wrong".
class ScoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A score as read: the module it makes and what the rules of the song
// need to name their faults (instrument names, each row's line).
struct Score {
    std::vector<std::uint8_t> module;  // kModuleBytes long
    std::string fileName;
    std::array<std::string, kInstrumentCount> instrumentNames;
    std::array<std::array<int, kRowsPerPattern>, kSongPatterns> rowLines{};
    // "echo channel E answers channel L": E repeats what L plays, later.
    struct Echo {
        int channel;
        int of;
    };
    std::optional<Echo> echo;
};

// Throws ScoreError.
Score readScore(std::istream& score, const std::string& fileName);

// The whole module, kModuleBytes long. Throws ScoreError.
std::vector<std::uint8_t> compileScore(std::istream& score, const std::string& fileName);

// C++ source defining vexil::introSong() over the given module bytes.
std::string moduleAsCppSource(std::span<const std::uint8_t> module, const std::string& scoreName);

}  // namespace vexil::song
