#pragma once
// The off-screen frame every picture is composed in, and the text layer laid
// over its top 100 rows. Both start all 0 and live for the whole run.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "machine/video_memory.h"

namespace vexil {

struct FrameBuffer {
    static constexpr std::size_t kBytes = kScreenBytes;
    alignas(64) std::array<std::uint8_t, kBytes> pixels{};

    void clear() { std::memset(pixels.data(), 0, kBytes); }
    Surface surface() { return pixels; }
};

struct TextLayer {
    static constexpr std::size_t kRows = 100;
    static constexpr std::size_t kBytes = kRows * kScreenWidth;
    alignas(64) std::array<std::uint8_t, kBytes> pixels{};

    void clear() { std::memset(pixels.data(), 0, kBytes); }
    // A plain copy over frame rows 0..99, zeros included; rows 100..199 untouched.
    void copyOnto(FrameBuffer& frame) const { std::memcpy(frame.pixels.data(), pixels.data(), kBytes); }
    Surface surface() { return pixels; }
};

}  // namespace vexil
