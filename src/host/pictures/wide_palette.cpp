/*
 * Widens the palette component by component, keeping the order of registers and channels.
 */
#include "host/pictures/wide_palette.h"

namespace vexil::host {

WidePalette widenPalette(const Palette& palette) {
    WidePalette wide{};
    for (std::size_t i = 0; i < wide.size(); ++i) wide[i] = widenComponent(palette[i]);
    return wide;
}

}  // namespace vexil::host
