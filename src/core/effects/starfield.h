#pragma once
// Single-pixel stars flying out of the distance towards the viewer, swaying on
// two wave curves while the intro runs and falling away at its close.
#include <array>
#include <cstdint>

#include "picture/frame_buffer.h"

namespace vexil {

extern const std::array<std::int16_t, 400> StarPositionTable;

class Starfield {
public:
    static constexpr int kSlots = 300;
    static constexpr int kStarSpeed = 40;
    static constexpr int kSpawnSearchLimit = 300;  // bytes of the z array: slots 0..149
    static constexpr int kStarTableWrap = 400;

    void spawn();
    void drift();
    void fall();
    void freeze();
    void render(FrameBuffer& frame);

    // One StarSlot is (x[i], y[i], z[i]); z = 0 marks an empty slot.
    std::array<std::int16_t, kSlots> x{};
    std::array<std::int16_t, kSlots> y{};
    std::array<std::int16_t, kSlots> z{};
    std::uint16_t starIndexX = 30;
    std::uint16_t starIndexY = 230;
    bool frozen = false;
    std::uint8_t driftPhaseY = 0;
    std::uint8_t driftPhaseX = 128;
};

}  // namespace vexil
