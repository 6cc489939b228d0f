/*
 * Prepares modules for listening and plays them off line into a sample buffer, noting the loudest
 * sample, so a channel can be judged alone by passing its emptied copy to the renderer.
 */
#include "song_render.h"

#include <algorithm>
#include <cstdlib>

#include "song_score.h"

namespace vexil::song {

std::vector<OplEmulator> allEmulators() {
    std::vector<OplEmulator> all;
    for (const host::OplEmulatorInfo& info : host::oplEmulators()) all.push_back(info.emulator);
    return all;
}

std::vector<std::uint8_t> soloChannel(std::span<const std::uint8_t> module, int channel) {
    std::vector<std::uint8_t> solo(module.begin(), module.end());
    // Cells run row by row, so cell 20 is channel 2 of row 2. The bound keeps the module's
    // trailing byte out.
    for (std::size_t cell = 0; kPatternsOffset + cell * 2 + 2 <= solo.size() - 1; ++cell) {
        if (static_cast<int>(cell % kChannels) == channel) continue;
        solo[kPatternsOffset + cell * 2] = 0;
        solo[kPatternsOffset + cell * 2 + 1] = 0;
    }
    return solo;
}

Rendering renderSong(MusicModule module, OplEmulator emulator, int ticks, unsigned sampleRate) {
    host::OplMusic music({emulator, sampleRate, true});
    music.start(module, true, true);
    Rendering r;
    constexpr std::size_t kChunk = 256;
    std::int16_t chunk[kChunk * 2];
    const auto target = static_cast<std::uint64_t>(ticks) + 1;
    // Progress is checked between chunks, so the result is a whole number of 256-frame chunks and
    // may run slightly past the target.
    while (music.progress().songTicks < target) {
        music.render(chunk, kChunk);
        r.stereo.insert(r.stereo.end(), chunk, chunk + kChunk * 2);
        for (std::int16_t s : chunk) r.peak = std::max(r.peak, std::abs(static_cast<int>(s)));
    }
    return r;
}

}  // namespace vexil::song
