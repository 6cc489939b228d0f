#include "host/pictures/screen_upscale.h"

#include <array>
#include <cstring>

#include "host/pictures/wide_palette.h"

namespace vexil::host {

namespace {

template <int Bytes>
void upscaleRows(ScreenPixels screen, const std::array<std::array<std::uint8_t, 4>, 256>& colours, PictureSize size,
                 std::uint8_t* picture, std::ptrdiff_t stride) {
    const int sx = size.scaleX();
    const int sy = size.scaleY();
    const std::size_t rowBytes = static_cast<std::size_t>(size.width) * Bytes;
    for (int y = 0; y < kScreenHeight; ++y) {
        std::uint8_t* first = picture + static_cast<std::ptrdiff_t>(y) * sy * stride;
        std::uint8_t* out = first;
        const std::uint8_t* in = screen.data() + static_cast<std::size_t>(y) * kScreenWidth;
        for (int x = 0; x < kScreenWidth; ++x) {
            const std::uint8_t* colour = colours[in[x]].data();
            for (int i = 0; i < sx; ++i, out += Bytes) std::memcpy(out, colour, Bytes);
        }
        // The other rows of the block are the same row again.
        for (int r = 1; r < sy; ++r) std::memcpy(first + r * stride, first, rowBytes);
    }
}

}  // namespace

void upscaleScreen(ScreenPixels screen, const Palette& palette, PictureSize size, PixelLayout layout,
                   std::uint8_t* picture, std::ptrdiff_t stride) {
    const WidePalette wide = widenPalette(palette);
    std::array<std::array<std::uint8_t, 4>, 256> colours{};
    for (std::size_t reg = 0; reg < 256; ++reg) {
        const std::uint8_t r = wide[reg * 3];
        const std::uint8_t g = wide[reg * 3 + 1];
        const std::uint8_t b = wide[reg * 3 + 2];
        colours[reg] = layout == PixelLayout::Rgb ? std::array<std::uint8_t, 4>{r, g, b, 0}
                                                  : std::array<std::uint8_t, 4>{b, g, r, 0};
    }
    if (layout == PixelLayout::Rgb) {
        upscaleRows<3>(screen, colours, size, picture, stride);
    } else {
        upscaleRows<4>(screen, colours, size, picture, stride);
    }
}

}  // namespace vexil::host
