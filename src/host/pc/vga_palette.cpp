#include "host/pc/vga_palette.h"

#include <cstddef>

namespace vexil::host {

namespace {

// The 16 CGA colours, then a ramp of 16 greys.
constexpr std::uint8_t kCga[16][3] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
};
constexpr std::uint8_t kGreys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};

// Then nine rings of 24 hues: three intensities, three saturations each. A
// ring walks blue -> magenta -> red -> yellow -> green -> cyan -> blue, one
// component moving between lo and hi in four steps at a time. The BIOS's
// steps are not evenly spaced (the first ring has 16, not 15, the last 15,
// not 14), so each ring's five levels are kept as they are.
constexpr std::uint8_t kRingLevels[9][5] = {
    {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
    {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
    {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16},
};

}  // namespace

Palette defaultMode13Palette() {
    Palette p{};
    std::size_t reg = 0;
    auto put = [&](int r, int g, int b) {
        p[reg * 3] = static_cast<std::uint8_t>(r);
        p[reg * 3 + 1] = static_cast<std::uint8_t>(g);
        p[reg * 3 + 2] = static_cast<std::uint8_t>(b);
        ++reg;
    };
    for (const auto& c : kCga) put(c[0], c[1], c[2]);
    for (std::uint8_t g : kGreys) put(g, g, g);
    for (const auto& levels : kRingLevels) {
        const int lo = levels[0];
        const int hi = levels[4];
        auto level = [&](int step) { return levels[step]; };
        for (int s = 0; s < 4; ++s) put(level(s), lo, hi);      // red rises
        for (int s = 4; s > 0; --s) put(hi, lo, level(s));      // blue falls
        for (int s = 0; s < 4; ++s) put(hi, level(s), lo);      // green rises
        for (int s = 4; s > 0; --s) put(level(s), hi, lo);      // red falls
        for (int s = 0; s < 4; ++s) put(lo, hi, level(s));      // blue rises
        for (int s = 4; s > 0; --s) put(lo, level(s), hi);      // green falls
    }
    return p;  // registers 248..255 stay black
}

void loadDacBlock(Palette& palette, std::uint8_t first, std::uint16_t count, const std::uint8_t* triples) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t reg = (first + i) % 256;
        for (std::size_t c = 0; c < 3; ++c) palette[reg * 3 + c] = triples[i * 3 + c] & 0x3F;
    }
}

void loadDacColour(Palette& palette, std::uint8_t reg, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    const std::uint8_t triple[3] = {r, g, b};
    loadDacBlock(palette, reg, 1, triple);
}

}  // namespace vexil::host
