#pragma once
// The OPL2 emulators libadplug offers, in one table: the name the command
// line uses, how to make one, the rate it runs at and the gain its output
// takes. The choice, the command line's message and the help text are all
// made from the table, so a new emulator is one new row.
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class Copl;

namespace vexil::host {

enum class OplEmulator {
    Nuked,   // Nuked OPL3, cycle-exact: the default
    Dosbox,  // DOSBox's emulator (libadplug's "Woody" OPL)
    Mame,    // MAME's fmopl
    Ken,     // Ken Silverman's adlibemu
};

inline constexpr OplEmulator kDefaultOplEmulator = OplEmulator::Nuked;

// The OPL2's own rate: its 14.318 MHz crystal / 288.
inline constexpr unsigned kOplChipRate = 49'716;

struct OplEmulatorInfo {
    OplEmulator emulator;
    std::string_view name;
    // The rate it makes its samples at: the chip's own, which our resampler
    // then brings to the output rate, or 0 for the output rate itself.
    unsigned nativeRate;
    // A fixed factor on its output, so that the emulators play the song
    // equally loud (1: as it comes).
    float gain;
    // An emulator that renders 16-bit interleaved stereo at sampleRate frames
    // a second: update(buffer, n) writes 2n samples.
    std::unique_ptr<Copl> (*make)(int sampleRate);
};

// Every emulator, the default first.
std::span<const OplEmulatorInfo> oplEmulators();
const OplEmulatorInfo& oplEmulatorInfo(OplEmulator emulator);

std::string_view oplEmulatorName(OplEmulator emulator);
std::optional<OplEmulator> oplEmulatorNamed(std::string_view name);
// "nuked, dosbox, mame, ken"
std::string oplEmulatorNames();

// Ken's emulator keeps its chip in global variables, so only one of its
// instances may exist in a process at a time.
std::unique_ptr<Copl> makeOplEmulator(OplEmulator emulator, unsigned sampleRate);

}  // namespace vexil::host
