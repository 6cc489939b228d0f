#pragma once
// The mode 13h screen as a true-colour picture: every register number through
// the palette, every screen pixel a block of scaleX x scaleY picture pixels
// (nearest neighbour, so the picture holds exactly the screen's colours).
#include <cstddef>
#include <cstdint>
#include <span>

#include "host/pc/vga_palette.h"
#include "host/pictures/picture_size.h"
#include "machine/video_memory.h"

namespace vexil::host {

using ScreenPixels = std::span<const std::uint8_t, kScreenBytes>;

enum class PixelLayout {
    Rgb,   // three bytes a pixel: r, g, b (PNG)
    Bgr0,  // four bytes a pixel: b, g, r, 0 (video encoders' packed RGB)
};

inline constexpr int bytesPerPixel(PixelLayout layout) { return layout == PixelLayout::Rgb ? 3 : 4; }

// Writes size.height rows of size.width pixels, `stride` bytes apart.
void upscaleScreen(ScreenPixels screen, const Palette& palette, PictureSize size, PixelLayout layout,
                   std::uint8_t* picture, std::ptrdiff_t stride);

}  // namespace vexil::host
