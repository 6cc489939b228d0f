#pragma once
// The CRT look: the picture as a VGA monitor showed mode 13h, whose 200 lines
// it drew twice each, 400 scan lines with dark gaps between them, the beam's
// spot glowing a little into its neighbours along the line. Both parts are
// cheap enough for every refresh: the glow works on the 320 source pixels of
// a row, the scan lines are one weight per drawable row, worked out when the
// picture is laid out.
//
// The glow, per 8-bit channel c of a source row (the row's ends repeated),
// in whole numbers, divisions rounding down:
//     m    = (c[x-1] + c[x+1] + 1) / 2       the neighbours' mean, rounded up
//     g[x] = min(255, c[x] + m / 4 + m / 16)
// about 0.16 of each neighbour's light, which gives a flat area 31% more;
// the scan lines take about a quarter away again.
//
// The scan lines over a picture of H drawable rows: L = 400 lines when there
// are at least two rows for each, else 200 (each pair of lines shows as one).
// Row y begins at phase t = frac(y x L / H) of its line, the gap between two
// lines at t = 0, the beam's middle at t = 0.5; its brightness is
//     b(t) = 1 - 0.5 x cos^2(pi x t)
// and its weight round(256 x b), 128 (in a gap) to 256 (on the beam).
// Each channel of each drawable pixel: (g x weight + 128) / 256.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vexil::host {

inline constexpr double kCrtGapDepth = 0.5;

// The scan lines a picture of so many drawable rows shows.
int crtScanLines(int pictureHeight);
// The weight of each drawable row, 128 .. 256.
std::vector<std::uint16_t> crtRowWeights(int pictureHeight);

// One source row of 32-bit pixels through the glow; every byte is a channel.
void crtGlowRow(const std::uint32_t* in, std::uint32_t* out, std::size_t pixels);
// Each byte times weight / 256, rounded.
void crtWeighRow(const std::uint32_t* in, std::uint32_t* out, std::size_t pixels, std::uint16_t weight);

}  // namespace vexil::host
