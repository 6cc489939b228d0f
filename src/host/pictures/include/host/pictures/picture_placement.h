#pragma once
// Where the 320 x 200 picture goes in a drawable of so many pixels, and how
// each drawable row or column samples the picture. Sharp scaling is a
// nearest-neighbour upscale by a whole factor followed by a linear scale to
// the target: pixel edges stay crisp and only the seams between source pixels
// are blended.
#include <cstdint>
#include <vector>

#include "host/pictures/picture_look.h"

namespace vexil::host {

struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const PixelRect&) const = default;
};

struct Placement {
    PixelRect picture;  // inside the drawable; the rest is black
    int prescale = 1;   // sharp: the whole factor of the intermediate picture
};

Placement placePicture(int drawableW, int drawableH, ScaleMode scale, AspectMode aspect);

// One drawable coordinate's sample: source pixel a, blended towards b by
// weightB / 256 (b == a when no blend is needed).
struct AxisTap {
    std::uint16_t a = 0;
    std::uint16_t b = 0;
    std::uint16_t weightB = 0;
    bool blends() const { return a != b && weightB != 0; }
};

// Taps for `targetSize` drawable pixels over `sourceSize` picture pixels;
// prescale 0 means nearest neighbour.
std::vector<AxisTap> axisTaps(int sourceSize, int targetSize, ScaleMode scale, int prescale);

}  // namespace vexil::host
