// The music kit as a standalone WebAssembly module for the page's
// AudioWorklet: the worklet copies the song into music_module_buffer(),
// passes on the intro's start, fade and stop, and asks for frames into
// music_buffer() (interleaved stereo, 16-bit) ahead of what it plays.
#include <cstdint>
#include <memory>

#include "host/audio/opl_music.h"

namespace {

std::unique_ptr<vexil::host::OplMusic> music;
std::unique_ptr<std::int16_t[]> buffer;
std::uint8_t module[vexil::kMusicModuleBytes];

}  // namespace

extern "C" {

// Once, at the audio context's rate; `frames` is the most one render asks for.
std::int32_t music_create(std::uint32_t sampleRate, std::uint32_t frames) {
    music = std::make_unique<vexil::host::OplMusic>(
        vexil::host::OplMusic::Config{vexil::host::kDefaultOplEmulator, sampleRate, true});
    buffer = std::make_unique<std::int16_t[]>(2 * static_cast<std::size_t>(frames));
    return 1;
}

std::int16_t* music_buffer() { return buffer.get(); }
std::uint8_t* music_module_buffer() { return module; }

void music_start() { music->start(vexil::MusicModule(module, sizeof module), true, true); }
void music_fade() { music->fadeOut(); }
void music_stop() { music->stop(); }
void music_render(std::uint32_t frames) { music->render(buffer.get(), frames); }

}
