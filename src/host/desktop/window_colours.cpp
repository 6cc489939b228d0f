/*
 * Widens the palette to three bytes a register, red, green and blue, and packs each into one
 * 32-bit pixel. Without a format, 255, 128, 0 becomes 0xFFFF8000, with alpha full.
 */
#include "window_colours.h"

#include "host/pictures/wide_palette.h"

namespace vexil::host {

ColourTable windowColours(const Palette& palette, const SDL_PixelFormat* format) {
    const WidePalette wide = widenPalette(palette);
    ColourTable colours{};
    for (std::size_t reg = 0; reg < 256; ++reg) {
        const Uint8 r = wide[reg * 3];
        const Uint8 g = wide[reg * 3 + 1];
        const Uint8 b = wide[reg * 3 + 2];
        colours[reg] = format ? SDL_MapRGB(format, r, g, b)
                              : (0xFF000000u | static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 | b);
    }
    return colours;
}

}  // namespace vexil::host
