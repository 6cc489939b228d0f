// Pictures of the screen at sizes that are not whole blocks: the 4:3 picture
// centred between black bars, every picture pixel the colour of the screen
// pixel it lies in, or between the colours of those it straddles.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "host/pictures/crt_pattern.h"
#include "host/pictures/screen_upscale.h"
#include "host/pictures/wide_palette.h"

namespace {

using vexil::host::PictureSize;

TEST(ScreenScaler, FramedSizesHoldTheScreenCentredAndSharp) {
    // A screen of every register in a scatter, and a palette with each
    // component of each register different.
    std::array<std::uint8_t, vexil::kScreenBytes> screen{};
    for (std::size_t i = 0; i < screen.size(); ++i) screen[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
    vexil::host::Palette palette{};
    for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<std::uint8_t>((i * 37 + 11) % 64);
    const auto wide = vexil::host::widenPalette(palette);

    struct Case {
        PictureSize size;
        int left, top, width, height;  // where the picture stands
    };
    const Case cases[] = {
        {{1920, 1080}, 240, 0, 1440, 1080}, {{2560, 1440}, 320, 0, 1920, 1440},
        {{3840, 2160}, 480, 0, 2880, 2160}, {{640, 480}, 0, 0, 640, 480},
        {{384, 216}, 48, 0, 288, 216},  // narrower than the screen: area-averaged down
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size.width) + "x" + std::to_string(c.size.height));
        const auto area = vexil::host::pictureAreaIn(c.size);
        EXPECT_EQ(area.left, c.left);
        EXPECT_EQ(area.top, c.top);
        EXPECT_EQ(area.width, c.width);
        EXPECT_EQ(area.height, c.height);
        const int w = c.size.width, h = c.size.height;
        std::vector<std::uint8_t> picture(static_cast<std::size_t>(w) * h * 3, 0xAB);
        vexil::host::upscaleScreen(screen, palette, c.size, vexil::host::PixelLayout::Rgb, picture.data(), w * 3);
        int wrong = 0, pure = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const std::uint8_t* got = &picture[(static_cast<std::size_t>(y) * w + x) * 3];
                if (x < c.left || x >= c.left + c.width || y < c.top || y >= c.top + c.height) {
                    wrong += got[0] != 0 || got[1] != 0 || got[2] != 0;
                    continue;
                }
                // The screen pixels under this picture pixel.
                const int px = x - c.left, py = y - c.top;
                const int sx0 = px * 320 / c.width, sx1 = ((px + 1) * 320 - 1) / c.width;
                const int sy0 = py * 200 / c.height, sy1 = ((py + 1) * 200 - 1) / c.height;
                pure += sx0 == sx1 && sy0 == sy1;
                for (int k = 0; k < 3; ++k) {
                    int low = 255, high = 0;
                    for (int sy = sy0; sy <= sy1; ++sy) {
                        for (int sx = sx0; sx <= sx1; ++sx) {
                            const int v = wide[screen[static_cast<std::size_t>(sy) * 320 + sx] * 3u + k];
                            low = std::min(low, v);
                            high = std::max(high, v);
                        }
                    }
                    wrong += got[k] < low || got[k] > high;
                }
            }
        }
        EXPECT_EQ(wrong, 0);
        if (c.width >= 320) {
            EXPECT_GT(pure, c.width * c.height / 4) << "most pixels lie inside one screen pixel";
        }
    }
}

// The CRT look on a flat grey screen: every row of the picture is darker
// than the plain picture in a scan line's gap and brighter on its beam (the
// glow gives a flat area more light than the scan lines take), one gap and
// one beam for each scan line the picture's height shows, and the bars stay
// black.
TEST(ScreenScaler, TheCrtLookDarkensOneGapForEachScanLine) {
    std::array<std::uint8_t, vexil::kScreenBytes> screen{};
    screen.fill(7);
    vexil::host::Palette palette{};
    for (int c = 0; c < 3; ++c) palette[7 * 3 + c] = 40;
    struct Case {
        PictureSize size;
        int lines;  // the gaps down the picture
    };
    const Case cases[] = {
        {{1600, 1200}, 400}, {{960, 600}, 200}, {{640, 400}, 200}, {{1920, 1080}, 400}, {{1280, 720}, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size.width) + "x" + std::to_string(c.size.height));
        EXPECT_EQ(vexil::host::crtScanLines(c.size.wholeBlocks() ? c.size.height : vexil::host::pictureAreaIn(c.size).height),
                  c.lines);
        const int w = c.size.width, h = c.size.height;
        const auto draw = [&](vexil::host::PictureFilter filter) {
            std::vector<std::uint8_t> picture(static_cast<std::size_t>(w) * h * 4, 0xAB);
            vexil::host::ScreenScaler(c.size, filter)
                .draw(screen, palette, vexil::host::PixelLayout::Bgr0, picture.data(), w * 4);
            return picture;
        };
        const auto plain = draw(vexil::host::PictureFilter::None);
        const auto crt = draw(vexil::host::PictureFilter::Crt);
        const int middle = w / 2;
        const auto at = [&](const std::vector<std::uint8_t>& p, int x, int y) {
            return p.data() + (static_cast<std::size_t>(y) * w + x) * 4;
        };
        int gaps = 0, beams = 0, uneven = 0;
        bool inGap = false, onBeam = false;
        for (int y = 0; y < h; ++y) {
            const int shown = at(plain, middle, y)[1];
            const int looked = at(crt, middle, y)[1];
            if (shown == 0) {  // a bar
                EXPECT_EQ(looked, 0) << "row " << y;
                continue;
            }
            gaps += looked < shown && !inGap;
            inGap = looked < shown;
            beams += looked > shown && !onBeam;
            onBeam = looked > shown;
            // Grey stays grey, and the row is one shade across.
            for (int x = 0; x < w; x += 7) {
                if (at(plain, x, y)[1] == 0) continue;  // a bar at the side
                const std::uint8_t* p = at(crt, x, y);
                uneven += p[0] != p[1] || p[2] != p[1] || p[3] != 0 || p[1] != looked;
            }
        }
        EXPECT_EQ(gaps, c.lines);
        EXPECT_EQ(beams, c.lines);
        EXPECT_EQ(uneven, 0);
    }
}

}  // namespace
