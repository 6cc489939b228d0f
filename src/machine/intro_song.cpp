/*
 * Builds a module at compile time, zero except at offset 1537, and returns a view of its static
 * storage.
 */
#include <array>

#include "machine/music_module.h"

namespace vexil {

namespace {
constexpr std::array<std::uint8_t, kMusicModuleBytes> buildSilentSong() {
    std::array<std::uint8_t, kMusicModuleBytes> m{};
    m[kMusicOrderListOffset + 1] = 0xFF;
    return m;
}
constexpr auto kSong = buildSilentSong();
}  // namespace

MusicModule introSong() { return MusicModule(kSong); }

}  // namespace vexil
