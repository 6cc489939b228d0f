#pragma once
// The OPL2 emulators libadplug offers, by the names the command line uses.
#include <memory>
#include <optional>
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

// "nuked", "dosbox", "mame" or "ken".
std::string_view oplEmulatorName(OplEmulator emulator);
std::optional<OplEmulator> oplEmulatorNamed(std::string_view name);

// An emulator that renders 16-bit interleaved stereo at sampleRate frames a
// second: update(buffer, n) writes 2n samples.
// Ken's emulator keeps its chip in global variables, so only one of its
// instances may exist in a process at a time.
std::unique_ptr<Copl> makeOplEmulator(OplEmulator emulator, unsigned sampleRate);

}  // namespace vexil::host
