#pragma once
// Plays an HSC module through the intro's own music kit (libadplug's HSC
// replay on one of its OPL2 emulators), for listening to the song off line
// and for checking its mix.
#include <adplug/hsc.h>
#include <adplug/opl.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "host/audio/opl_emulator.h"
#include "host/audio/opl_music.h"
#include "host/audio/module_provider.h"
#include "machine/music_module.h"

namespace vexil::song {

using host::OplEmulator;

// Every emulator of the table, the default first.
std::vector<OplEmulator> allEmulators();

// One pass through the intro song: 11 positions x 64 rows x 2 ticks.
inline constexpr int kTicksPerLoop = 11 * 64 * 2;

// The module with every channel but one emptied, so only that one sounds.
std::vector<std::uint8_t> soloChannel(std::span<const std::uint8_t> module, int channel);

struct Rendering {
    std::vector<std::int16_t> stereo;  // interleaved left, right
    int peak = 0;                      // largest |sample| on either side
};

// Starts the module on a fresh music kit and renders until the song has
// advanced the given number of timer ticks, plus one tick of release.
Rendering renderSong(MusicModule module, OplEmulator emulator, int ticks,
                     unsigned sampleRate = host::kMusicSampleRate);

}  // namespace vexil::song
