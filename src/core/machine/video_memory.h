#pragma once
// The visible mode 13h screen: 320 x 200 bytes, one palette register number
// per pixel, pixel (x, y) at offset y * 320 + x.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace vexil {

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr std::size_t kScreenBytes = 64000;

// Every surface the intro draws on is 320 bytes wide; its height is size / 320.
using Surface = std::span<std::uint8_t>;

struct VideoMemory {
    alignas(64) std::array<std::uint8_t, kScreenBytes> pixels{};
    Surface surface() { return pixels; }
    void clear() { pixels.fill(0); }
};

}  // namespace vexil
