#pragma once
// The song in the HSC module layout: 128 instruments of 12 bytes, a 51-byte
// order list, 4 patterns of 64 rows x 9 channels x 2 bytes and a trailing 0.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace vexil {

inline constexpr std::size_t kMusicModuleBytes = 6196;
inline constexpr std::size_t kMusicOrderListOffset = 1536;
inline constexpr std::size_t kMusicPatternsOffset = 1587;

using MusicModule = std::span<const std::uint8_t, kMusicModuleBytes>;

// The intro's own song, embedded in the program.
MusicModule introSong();

}  // namespace vexil
