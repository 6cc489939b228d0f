#include "host/vga_palette.h"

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
// component moving between lo and hi in four steps at a time.
struct Ring {
    std::uint8_t lo, hi;
};
constexpr Ring kRings[9] = {{0, 63}, {31, 63}, {45, 63}, {0, 28}, {14, 28},
                            {20, 28}, {0, 16}, {8, 16}, {11, 16}};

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
    for (const Ring& ring : kRings) {
        const int lo = ring.lo;
        const int hi = ring.hi;
        auto level = [&](int step) { return lo + (hi - lo) * step / 4; };
        for (int s = 0; s < 4; ++s) put(level(s), lo, hi);      // red rises
        for (int s = 4; s > 0; --s) put(hi, lo, level(s));      // blue falls
        for (int s = 0; s < 4; ++s) put(hi, level(s), lo);      // green rises
        for (int s = 4; s > 0; --s) put(level(s), hi, lo);      // red falls
        for (int s = 0; s < 4; ++s) put(lo, hi, level(s));      // blue rises
        for (int s = 4; s > 0; --s) put(lo, level(s), hi);      // green falls
    }
    return p;  // registers 248..255 stay black
}

}  // namespace vexil::host
