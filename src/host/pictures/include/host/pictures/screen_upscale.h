#pragma once
// The mode 13h screen as a true-colour picture. At a whole multiple of
// 320 x 200 every register number goes through the palette and every screen
// pixel becomes a block of scaleX x scaleY picture pixels (nearest neighbour,
// so the picture holds exactly the screen's colours). At any other size the
// 4:3 picture is centred between black bars: the screen is upscaled by the
// smallest whole factors that reach the picture's size and then area-averaged
// down to it, so every screen pixel covers the same share of the picture and
// only the pixels on a block's edge mix two colours. With the CRT filter each
// screen row glows at its 320 pixels before it is scaled and each picture row
// is weighed by its scan line (crt_pattern.h), as the desktop's window draws
// the look: a whole-block picture is what a window of that size shows with
// --scale=integer.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "host/pc/vga_palette.h"
#include "host/pictures/picture_look.h"
#include "host/pictures/picture_size.h"
#include "machine/video_memory.h"

namespace vexil::host {

using ScreenPixels = std::span<const std::uint8_t, kScreenBytes>;

enum class PixelLayout {
    Rgb,   // three bytes a pixel: r, g, b (PNG)
    Bgr0,  // four bytes a pixel: b, g, r, 0 (video encoders' packed RGB)
};

inline constexpr int bytesPerPixel(PixelLayout layout) { return layout == PixelLayout::Rgb ? 3 : 4; }

// Where the 4:3 picture stands in a frame of a size that is not a whole
// multiple of the screen.
struct PictureArea {
    int left = 0, top = 0, width = 0, height = 0;
};
PictureArea pictureAreaIn(PictureSize frame);

// The weights of one axis, worked out once for a size: for each picture
// column (or row), the screen columns it covers and their shares, summing to
// kWeightOne.
class SharpAxis {
public:
    static constexpr int kWeightBits = 8;
    static constexpr std::uint32_t kWeightOne = 1u << kWeightBits;
    static constexpr int kMaxTaps = 3;  // a picture pixel covers at most 1.2 screen pixels

    struct Taps {
        int first = 0;  // screen column of the first share
        int count = 0;
        std::array<std::uint32_t, kMaxTaps> weights{};
        bool operator==(const Taps&) const = default;
    };

    SharpAxis(int screenPixels, int picturePixels);
    const Taps& at(int picturePixel) const { return taps_[static_cast<std::size_t>(picturePixel)]; }
    int size() const { return static_cast<int>(taps_.size()); }

private:
    std::vector<Taps> taps_;
};

// Draws pictures of one size and look; keeps the weights of both axes.
class ScreenScaler {
public:
    explicit ScreenScaler(PictureSize size, PictureFilter filter = PictureFilter::None);

    // Writes size.height rows of size.width pixels, `stride` bytes apart.
    void draw(ScreenPixels screen, const Palette& palette, PixelLayout layout, std::uint8_t* picture,
              std::ptrdiff_t stride);

private:
    using Row = std::array<std::uint32_t, kScreenWidth>;
    void drawCrtBlocks(int bytes, std::uint8_t* picture, std::ptrdiff_t stride);

    PictureSize size_;
    PictureArea area_;
    SharpAxis columns_;
    SharpAxis rows_;
    // The CRT look: a weight for each row of the picture area, and the
    // screen's rows through the palette and the glow, four bytes a pixel in
    // the picture's channel order.
    std::vector<std::uint16_t> rowWeights_;
    std::vector<Row> glowing_;
};

// The same as a one-off ScreenScaler(size, filter).draw(...).
void upscaleScreen(ScreenPixels screen, const Palette& palette, PictureSize size, PixelLayout layout,
                   std::uint8_t* picture, std::ptrdiff_t stride, PictureFilter filter = PictureFilter::None);

}  // namespace vexil::host
