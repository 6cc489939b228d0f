#include "effects/starfield.h"

#include "picture/wave_table.h"

namespace vexil {

namespace {

constexpr std::int16_t kNewStarZ = 4096;
constexpr std::int16_t kOffScreen = 1;  // emptied by the ageing pass of the same render
constexpr int kProjectionScale = 256;
constexpr int kCentreColumn = 160;
constexpr int kCentreRow = 100;
constexpr int kFallStep = 25;
constexpr std::uint8_t kDriftPhaseEnd = 255;  // the phases run 0..254

// Coordinates are 16-bit words that wrap, as the 386's registers do; the
// conversion from int is modular, so the wrap is well defined.
constexpr std::int16_t wrap16(int value) { return static_cast<std::int16_t>(value); }

// Returns whether the index wrapped.
bool stepIndex(std::uint16_t& index) {
    index = static_cast<std::uint16_t>(index + 2);
    if (index < Starfield::kStarTableWrap) return false;
    index = static_cast<std::uint16_t>(index - Starfield::kStarTableWrap);
    return true;
}

// (entry >> 1) - 7: a signed offset of -7..8.
int driftOffset(std::uint8_t phase) { return (WaveTable[phase] >> 1) - 7; }

void stepDriftPhase(std::uint8_t& phase) {
    const int next = phase + 1;
    phase = next >= kDriftPhaseEnd ? 0 : static_cast<std::uint8_t>(next);
}

}  // namespace

void Starfield::spawn() {
    // The search is bounded in bytes of the z array, two per slot, so only the
    // first half of the slots is ever handed out.
    constexpr int kSearchedSlots = kSpawnSearchLimit / 2;
    int slot = 0;
    while (slot < kSearchedSlots && z[slot] != 0) ++slot;
    if (slot == kSearchedSlots) return;

    x[slot] = wrap16(StarPositionTable[starIndexX] * 8);
    y[slot] = wrap16(StarPositionTable[starIndexY] * 8);
    z[slot] = kNewStarZ;
    stepIndex(starIndexX);
    // Each wrap of the y index shifts the pairing by one even entry, so the
    // pairs run through all 40,000 combinations before they repeat.
    if (stepIndex(starIndexY)) stepIndex(starIndexX);
}

void Starfield::drift() {
    const int a = driftOffset(driftPhaseY);
    const int b = driftOffset(driftPhaseX);
    for (int i = 0; i < kSlots; ++i) {
        y[i] = wrap16(y[i] + a);
        x[i] = wrap16(x[i] + b);
    }
    stepDriftPhase(driftPhaseY);
    stepDriftPhase(driftPhaseX);
}

void Starfield::fall() {
    for (int i = 0; i < kSlots; ++i) y[i] = wrap16(y[i] + kFallStep);
}

void Starfield::freeze() { frozen = true; }

void Starfield::render(FrameBuffer& frame) {
    std::uint8_t* const pixels = frame.pixels.data();
    for (int i = 0; i < kSlots; ++i) {
        const std::int32_t depth = z[i];
        if (depth == 0) continue;
        // The division truncates toward zero, so a quotient of -99.5 is -99
        // and the star is still drawn on row 1.
        const int row = static_cast<std::int32_t>(y[i]) * kProjectionScale / depth + kCentreRow;
        if (row <= 0 || row >= kScreenHeight) {
            z[i] = kOffScreen;
            continue;
        }
        const int column = static_cast<std::int32_t>(x[i]) * kProjectionScale / depth + kCentreColumn;
        if (column <= 0 || column >= kScreenWidth) {
            z[i] = kOffScreen;
            continue;
        }
        // Black far away (80), brightening to grey 112 as the star comes near.
        const auto colour = static_cast<std::uint8_t>(112 - depth / 128);
        std::uint8_t& pixel = pixels[row * kScreenWidth + column];
        if (pixel == 0) pixel = colour;  // behind the text: never over a drawn pixel
    }

    const int step = frozen ? 0 : kStarSpeed;
    for (int i = 0; i < kSlots; ++i) {
        const std::int16_t aged = wrap16(z[i] - step);
        z[i] = aged <= 2 ? std::int16_t{0} : aged;
    }
}

}  // namespace vexil
