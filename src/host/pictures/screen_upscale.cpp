/*
 * Draws the 320 x 200 screen into a picture of another size, with or without the CRT effect. When
 * the size is a whole number of blocks, each screen pixel is simply repeated; otherwise the screen
 * is fitted into a centred 4:3 area and the picture pixels on a border between screen pixels mix
 * their colours by overlap. The shares and CRT row weights are worked out when a scaler is built,
 * and each draw then only applies them. With the CRT effect, the glow of the whole screen is
 * computed before either way of scaling reads it.
 */
#include "host/pictures/screen_upscale.h"

#include <algorithm>
#include <cstring>

#include "host/pictures/crt_pattern.h"
#include "host/pictures/wide_palette.h"

namespace vexil::host {

namespace {

using Colours = std::array<std::array<std::uint8_t, 4>, 256>;

// The layout's channel order is settled here, so the later steps copy or mix bytes without knowing
// which channel is which. The fourth byte is 0 in both layouts, but a three-byte picture never
// receives it.
Colours coloursOf(const Palette& palette, PixelLayout layout) {
    const WidePalette wide = widenPalette(palette);
    Colours colours{};
    for (std::size_t reg = 0; reg < 256; ++reg) {
        const std::uint8_t r = wide[reg * 3];
        const std::uint8_t g = wide[reg * 3 + 1];
        const std::uint8_t b = wide[reg * 3 + 2];
        colours[reg] = layout == PixelLayout::Rgb ? std::array<std::uint8_t, 4>{r, g, b, 0}
                                                  : std::array<std::uint8_t, 4>{b, g, r, 0};
    }
    return colours;
}

// Bytes is a template argument so that the innermost memcpy has a constant size. Each block's
// first row is built pixel by pixel and then copied downwards; bytes between the end of a row and
// the next stride are left alone.
template <int Bytes>
void upscaleBlocks(ScreenPixels screen, const Colours& colours, PictureSize size, std::uint8_t* picture,
                   std::ptrdiff_t stride) {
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

// Finds the largest centred 4:3 area, comparing cross products to stay in whole numbers. A 1920 x
// 1080 frame gives 5,760 > 4,320, so the area is 1440 wide with 240 pixels free on the left; a
// 1080 x 1920 frame gets a height of 810 and a top of 555.
PictureArea pictureAreaIn(PictureSize frame) {
    PictureArea area{0, 0, frame.width, frame.height};
    if (frame.width * 3 > frame.height * 4) {
        area.width = frame.height * 4 / 3;
        area.left = (frame.width - area.width) / 2;
    } else if (frame.width * 3 < frame.height * 4) {
        area.height = frame.width * 3 / 4;
        area.top = (frame.height - area.height) / 2;
    }
    return area;
}

// Works out which screen pixels each picture pixel covers along one axis, and by what share. With
// zero picture pixels f is 0 and the loop does not run, which is how the scaler skips this work
// for whole blocks.
SharpAxis::SharpAxis(int screenPixels, int picturePixels) : taps_(static_cast<std::size_t>(picturePixels)) {
    const std::int64_t n = screenPixels;
    const std::int64_t m = picturePixels;
    // Upscaled by f, the n screen pixels make n * f >= m pixels; measured in
    // 1/m of an upscaled pixel, picture pixel i spans [i * n * f, (i + 1) * n * f)
    // and screen pixel s spans [s * f * m, (s + 1) * f * m).
    const std::int64_t f = (m + n - 1) / n;
    // For 200 screen rows on 1,080 picture rows, f is 6, span 1,200 and block 6,480. Picture row 5
    // covers 6,000 to 7,200, so 480 parts fall in screen row 0 and 720 in row 1: shares of 0.4 and
    // 0.6.
    const std::int64_t span = n * f;
    const std::int64_t block = f * m;
    for (std::int64_t i = 0; i < m; ++i) {
        Taps& t = taps_[static_cast<std::size_t>(i)];
        const std::int64_t from = i * span;
        const std::int64_t to = from + span;
        t.first = static_cast<int>(from / block);
        // The span's end is exclusive, hence the - 1. In the same example row 26 ends at 32,400,
        // exactly where screen row 5 begins, and must not count that row with a share of zero.
        const auto last = static_cast<int>((to - 1) / block);
        t.count = last - t.first + 1;
        std::uint32_t sum = 0;
        int largest = 0;
        for (int k = 0; k < t.count; ++k) {
            const std::int64_t s = t.first + k;
            const std::int64_t overlap = std::min(to, (s + 1) * block) - std::max(from, s * block);
            t.weights[static_cast<std::size_t>(k)] = static_cast<std::uint32_t>(overlap * kWeightOne / span);
            sum += t.weights[static_cast<std::size_t>(k)];
            if (t.weights[static_cast<std::size_t>(k)] > t.weights[static_cast<std::size_t>(largest)]) largest = k;
        }
        // What the rounding down lost goes to the largest share, so that a
        // picture pixel inside one colour is exactly that colour.
        t.weights[static_cast<std::size_t>(largest)] += kWeightOne - sum;
    }
}

// The shares are built from area_, and members are initialised in the order the class declares
// them, so area_ has to be declared before columns_ and rows_.
ScreenScaler::ScreenScaler(PictureSize size, PictureFilter filter)
    : size_(size),
      area_(pictureAreaIn(size)),
      // Whole blocks need no shares.
      columns_(kScreenWidth, size.wholeBlocks() ? 0 : area_.width),
      rows_(kScreenHeight, size.wholeBlocks() ? 0 : area_.height) {
    if (filter == PictureFilter::Crt) {
        // One weight for each picture row drawn. A non-empty rowWeights_ is also what tells draw
        // that the CRT effect is on.
        rowWeights_ = crtRowWeights(size.wholeBlocks() ? size.height : area_.height);
        glowing_.resize(kScreenHeight);
    }
}

// Reads glowing_, so draw must fill it first. Rows of one block share a glow row but may differ in
// weight, so each is weighed and written separately instead of being copied from the first.
void ScreenScaler::drawCrtBlocks(int bytes, std::uint8_t* picture, std::ptrdiff_t stride) {
    const int sx = size_.scaleX();
    const int sy = size_.scaleY();
    Row weighed;
    for (int y = 0; y < size_.height; ++y) {
        crtWeighRow(glowing_[static_cast<std::size_t>(y / sy)].data(), weighed.data(), kScreenWidth,
                    rowWeights_[static_cast<std::size_t>(y)]);
        std::uint8_t* out = picture + y * stride;
        for (const std::uint32_t pixel : weighed) {
            for (int i = 0; i < sx; ++i, out += bytes) std::memcpy(out, &pixel, static_cast<std::size_t>(bytes));
        }
    }
}

void ScreenScaler::draw(ScreenPixels screen, const Palette& palette, PixelLayout layout, std::uint8_t* picture,
                        std::ptrdiff_t stride) {
    const Colours colours = coloursOf(palette, layout);
    const int bytes = bytesPerPixel(layout);
    const bool crt = !rowWeights_.empty();
    if (crt) {
        // The glow works on the screen's own pixels, before any scaling.
        Row plain;
        for (std::size_t y = 0; y < kScreenHeight; ++y) {
            for (std::size_t x = 0; x < kScreenWidth; ++x) {
                std::memcpy(&plain[x], colours[screen[y * kScreenWidth + x]].data(), 4);
            }
            crtGlowRow(plain.data(), glowing_[y].data(), kScreenWidth);
        }
    }
    if (size_.wholeBlocks()) {
        if (crt) {
            drawCrtBlocks(bytes, picture, stride);
        } else if (bytes == 3) {
            upscaleBlocks<3>(screen, colours, size_, picture, stride);
        } else {
            upscaleBlocks<4>(screen, colours, size_, picture, stride);
        }
        return;
    }
    const auto rowBytes = static_cast<std::size_t>(size_.width) * static_cast<std::size_t>(bytes);
    // Blackens the bars around the area and also supplies the zero fourth byte of Bgr0, since the
    // mixing below writes only three channels.
    for (int y = 0; y < size_.height; ++y) std::memset(picture + y * stride, 0, rowBytes);

    // One screen pixel's channels: its register's colour, or its glow.
    const auto channels = [&](int row, int x) -> const std::uint8_t* {
        return crt ? reinterpret_cast<const std::uint8_t*>(&glowing_[static_cast<std::size_t>(row)][static_cast<std::size_t>(x)])
                   : colours[screen[static_cast<std::size_t>(row) * kScreenWidth + static_cast<std::size_t>(x)]].data();
    };
    // One screen row's colours mixed by a picture row's shares, then the
    // picture row mixed from those by each column's.
    std::array<std::array<std::uint32_t, 3>, kScreenWidth> mixed{};
    const SharpAxis::Taps* previous = nullptr;
    for (int y = 0; y < area_.height; ++y) {
        std::uint8_t* out = picture + (area_.top + y) * stride + static_cast<std::ptrdiff_t>(area_.left) * bytes;
        const SharpAxis::Taps& rows = rows_.at(y);
        // The same shares make the same row, unless its scan line weighs it differently.
        if (previous && rows == *previous && !crt) {
            // The row just above in the picture is already finished and has the same shares, so
            // its bytes can be copied.
            std::memcpy(out, out - stride, static_cast<std::size_t>(area_.width) * static_cast<std::size_t>(bytes));
            continue;
        }
        // With the CRT effect, a row with unchanged shares keeps the mixed colours and only
        // repeats the column pass with its own weight.
        if (!previous || rows != *previous) {
            for (int x = 0; x < kScreenWidth; ++x) {
                std::array<std::uint32_t, 3> sum{};
                for (int k = 0; k < rows.count; ++k) {
                    const std::uint8_t* colour = channels(rows.first + k, x);
                    for (int c = 0; c < 3; ++c) sum[c] += rows.weights[k] * colour[c];
                }
                mixed[x] = sum;
            }
        }
        previous = &rows;
        const unsigned weight = crt ? rowWeights_[static_cast<std::size_t>(y)] : 256;
        for (int x = 0; x < area_.width; ++x, out += bytes) {
            const SharpAxis::Taps& cols = columns_.at(x);
            for (int c = 0; c < 3; ++c) {
                std::uint32_t sum = 0;
                for (int k = 0; k < cols.count; ++k) sum += cols.weights[k] * mixed[cols.first + k][c];
                // Both passes scale by kWeightOne, so the sum is shifted by twice kWeightBits
                // after adding half for rounding. The sums are 32 bits wide, which holds 255 at
                // full weight only while kWeightBits is at most 12.
                const auto value = static_cast<std::uint8_t>((sum + SharpAxis::kWeightOne * SharpAxis::kWeightOne / 2) >>
                                                             (2 * SharpAxis::kWeightBits));
                // A weight of 256 leaves the value as it is, and 128 turns 200 into 100. Weights
                // above 256 could push a bright channel past 255 and wrap it.
                out[c] = crt ? static_cast<std::uint8_t>((value * weight + 128) >> 8) : value;
            }
        }
    }
}

// Builds the shares anew at every call; drawing many frames of one size is cheaper with a
// ScreenScaler that is kept.
void upscaleScreen(ScreenPixels screen, const Palette& palette, PictureSize size, PixelLayout layout,
                   std::uint8_t* picture, std::ptrdiff_t stride, PictureFilter filter) {
    ScreenScaler(size, filter).draw(screen, palette, layout, picture, stride);
}

}  // namespace vexil::host
