// Pictures of the screen at sizes that are not whole blocks: the 4:3 picture
// centred between black bars, every picture pixel the colour of the screen
// pixel it lies in, or between the colours of those it straddles.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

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

}  // namespace
