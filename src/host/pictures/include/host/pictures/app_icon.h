#pragma once
// The program's icon: the font's V with its ball, on the black of the screen,
// drawn from the glyph grid the build turned into the font strip. The window
// shows it and the package installs it, at the sizes of the hicolor theme.
#include <cstdint>
#include <vector>

namespace vexil::host {

// The sizes the package installs, in pixels a side.
inline constexpr int kAppIconSizes[] = {16, 32, 48, 256};

// size x size pixels of r, g, b, a (straight alpha), row by row. The glyph is
// scaled by the largest whole factor that leaves a margin, so its pixels stay
// sharp squares; the corners of the black square are rounded off.
std::vector<std::uint8_t> drawAppIcon(int size);

}  // namespace vexil::host
