#pragma once
// Plays an HSC module through libadplug's HSC player into one of its OPL2
// emulators, for listening to the song off line and for checking its mix.
#include <adplug/hsc.h>
#include <adplug/opl.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace vexil::song {

enum class Emulator { Nuked, Mame, Ken, Woody };

inline constexpr Emulator kEmulators[] = {Emulator::Nuked, Emulator::Mame, Emulator::Ken, Emulator::Woody};

const char* emulatorName(Emulator e);
bool emulatorFromName(const std::string& name, Emulator& e);

// A chip emulator giving 16-bit samples at the given rate.
std::unique_ptr<Copl> makeEmulator(Emulator e, int rate);

// Loads the module (a copy is taken) into a player on the given chip, or
// gives null when the player refuses it.
std::unique_ptr<ChscPlayer> loadModule(std::span<const std::uint8_t> module, Copl& chip);

// The module with every channel but one emptied, so only that one sounds.
std::vector<std::uint8_t> soloChannel(std::span<const std::uint8_t> module, int channel);

struct Rendering {
    std::vector<std::int16_t> mono;  // one sample per frame (the left channel of stereo emulators)
    int peak = 0;                    // largest |sample| over every channel the emulator wrote
};

// Plays the given number of player ticks (one loop of the intro song is
// 11 x 64 rows x 2 ticks) and gives the samples.
Rendering renderModule(std::span<const std::uint8_t> module, Emulator e, int rate, int ticks);

// A 16-bit mono PCM WAV file; false when it cannot be written.
bool writeWav(const std::string& path, const std::vector<std::int16_t>& samples, int rate);

}  // namespace vexil::song
