// The CRT look against figures worked out by hand from its definition
// (crt_pattern.h), and the surface path drawing it.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "software_scaler.h"
#include "window_colours.h"
#include "host/pictures/crt_pattern.h"
#include "host/pictures/screen_upscale.h"

namespace {

using vexil::host::PictureFilter;
using vexil::host::ScaleMode;

TEST(CrtPattern, ScanLineWeightsFollowTheBeamsBrightness) {
    // weight = round(256 x (1 - 0.5 cos^2(pi t))), t = frac(y L / H):
    // 720 rows, 200 lines: t = 0, 5/18, 10/18, 15/18, 20/18 - 1, ... so
    // cos^2 = 1, 0.4132, 0.0302, 0.75, 0.8830 and the weights 128, 203, 252,
    // 160, 143; the pattern repeats after 18 rows (5 lines).
    struct Case {
        int height;
        int lines;
        std::vector<std::uint16_t> first;
    };
    const Case cases[] = {
        {720, 200, {128, 203, 252, 160, 143, 241, 224, 132, 181, 256, 181, 132, 224, 241, 143, 160, 252, 203, 128}},
        {400, 200, {128, 256, 128, 256}},  // two rows a line: gap, beam
        {799, 200, {128}},
        {800, 400, {128, 256, 128, 256}},  // the doubled lines, each its own
        {1080, 400, {128, 236, 196, 143, 256, 154}},  // t = 0, 10/27, 20/27, 3/27, 13/27, 23/27
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vexil::host::crtScanLines(c.height), c.lines) << c.height;
        const auto weights = vexil::host::crtRowWeights(c.height);
        ASSERT_EQ(weights.size(), static_cast<std::size_t>(c.height));
        for (std::size_t y = 0; y < c.first.size(); ++y) EXPECT_EQ(weights[y], c.first[y]) << c.height << " row " << y;
        for (const auto w : weights) {
            EXPECT_GE(w, 128);
            EXPECT_LE(w, 256);
        }
    }
}

TEST(CrtPattern, GlowAddsAboutASixthOfEachNeighbourAndStopsAtFullLight) {
    // Channels (left, centre, right) -> m = (l + r + 1) / 2, g = min(255, c + m/4 + m/16).
    const std::vector<std::uint32_t> row = {0x000000, 0xFFFFFF, 0x4080C0, 0x000000, 0x102030};
    std::vector<std::uint32_t> out(row.size());
    vexil::host::crtGlowRow(row.data(), out.data(), row.size());
    EXPECT_EQ(out[0], 0x282828u);  // m = 128: 32 + 8 = 40 from the white on the right (the left end repeats 0)
    EXPECT_EQ(out[1], 0xFFFFFFu);  // 255 + 10: full light stays full
    EXPECT_EQ(out[2], 0x68A8E8u);  // 64 + 40, 128 + 40, 192 + 40
    EXPECT_EQ(out[3], 0x0C1925u);  // between 0x4080C0 and 0x102030: m = 40, 80, 120 -> +12, +25, +37
    EXPECT_EQ(out[4], 0x122537u);  // the right end repeats: m = 8, 16, 24 -> 0x10 + 2, 0x20 + 5, 0x30 + 7
}

// A known screen through the surface path at twice the size: the golden
// picture is worked out from the definition, not taken from a run.
//
// Screen: all black but source pixels (10,5) white and (11,5) 0x4080C0.
// Glowed row 5: x=9 (0,l=0,r=W): m=128, +40 -> 0x282828; x=10 white stays;
// x=11 (C=4080C0, l=W, r=0): m=128 -> 0x68A8E8; x=12 (0, l=4080C0, r=0):
// m=32,64,96 -> +10,+20,+30 -> 0x0A141E. 400 rows, 200 lines: row 2k is a
// gap (weight 128: (g x 128 + 128) / 256), row 2k+1 the beam (weight 256: g).
// Gap row: 40 -> 20, 255 -> 128, 104,168,232 -> 52,84,116, 10,20,30 -> 5,10,15.
TEST(CrtFilter, TheSurfacePathMatchesAGoldenPictureOfAKnownScreen) {
    vexil::host::ScreenPicture screen;
    screen.pixels[5 * 320 + 10] = 1;
    screen.pixels[5 * 320 + 11] = 2;
    vexil::host::ColourTable colours{};
    colours[1] = 0xFFFFFF;
    colours[2] = 0x4080C0;
    const auto placement = vexil::host::placePicture(640, 400, ScaleMode::Integer, vexil::host::AspectMode::Square);
    ASSERT_EQ(placement.picture, (vexil::host::PixelRect{0, 0, 640, 400}));
    vexil::host::SoftwareScaler scaler;
    scaler.configure(placement, ScaleMode::Integer, PictureFilter::Crt);
    std::vector<std::uint32_t> window(640 * 400, 0xDEADBEEF);
    scaler.draw(screen, colours, reinterpret_cast<std::uint8_t*>(window.data()), 640 * 4, true);

    // Drawable columns 16..25 (source 8..12), rows 8..13 (source 4..6).
    const std::uint32_t golden[6][10] = {
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {0, 0, 0x141414, 0x141414, 0x808080, 0x808080, 0x345474, 0x345474, 0x050A0F, 0x050A0F},
        {0, 0, 0x282828, 0x282828, 0xFFFFFF, 0xFFFFFF, 0x68A8E8, 0x68A8E8, 0x0A141E, 0x0A141E},
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 10; ++x) {
            EXPECT_EQ(window[static_cast<std::size_t>(8 + y) * 640 + 16 + static_cast<std::size_t>(x)], golden[y][x])
                << "at " << 16 + x << "," << 8 + y;
        }
    }
    // Everything else is black, and every pixel was written.
    std::size_t lit = 0;
    for (const auto p : window) lit += p != 0 ? 1 : 0;
    EXPECT_EQ(lit, 16u);
}

// The default window's stores weigh as they go, other targets weigh first:
// both give the same picture.
TEST(CrtFilter, EveryWayOfStoringGivesTheSamePicture) {
    std::mt19937 random(5);
    vexil::host::ScreenPicture screen;
    for (auto& p : screen.pixels) p = static_cast<std::uint8_t>(random());
    vexil::host::ColourTable colours{};
    for (auto& c : colours) c = static_cast<std::uint32_t>(random()) & 0xFFFFFF;
    const auto placement = vexil::host::placePicture(960, 720, ScaleMode::Sharp, vexil::host::AspectMode::FourThree);
    std::vector<std::uint32_t> aligned(960 * 720 + 4);
    vexil::host::SoftwareScaler a;
    a.configure(placement, ScaleMode::Sharp, PictureFilter::Crt);
    a.draw(screen, colours, reinterpret_cast<std::uint8_t*>(aligned.data()), 960 * 4, true);
    std::vector<std::uint32_t> shifted(960 * 720 + 4);
    vexil::host::SoftwareScaler b;
    b.configure(placement, ScaleMode::Sharp, PictureFilter::Crt);
    b.draw(screen, colours, reinterpret_cast<std::uint8_t*>(shifted.data() + 1), 960 * 4, true);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < 960 * 720; ++i) differing += aligned[i] != shifted[i + 1] ? 1 : 0;
    EXPECT_EQ(differing, 0u);
    // And the filter changed the picture from the plain one.
    std::vector<std::uint32_t> plain(960 * 720);
    vexil::host::SoftwareScaler c;
    c.configure(placement, ScaleMode::Sharp);
    c.draw(screen, colours, reinterpret_cast<std::uint8_t*>(plain.data()), 960 * 4, true);
    differing = 0;
    for (std::size_t i = 0; i < plain.size(); ++i) differing += aligned[i] != plain[i] ? 1 : 0;
    EXPECT_GT(differing, plain.size() / 2);
}

// F12's pictures, the screenshot and the video draw the look in the
// pictures room; at a whole-block size they are what the window shows of the
// same screen at that size with integer scaling, pixel for pixel.
TEST(CrtFilter, APictureWithTheLookIsTheWindowsDrawingOfTheSameScreen) {
    std::mt19937 random(11);
    vexil::host::ScreenPicture screen;
    // Runs of one register, as the intro's screens have, between scattered pixels.
    for (std::size_t i = 0; i < screen.pixels.size(); ++i) {
        screen.pixels[i] = random() % 3 == 0 ? static_cast<std::uint8_t>(random()) : screen.pixels[i ? i - 1 : 0];
    }
    for (auto& component : screen.palette) component = static_cast<std::uint8_t>(random() % 64);
    const vexil::host::ColourTable colours = vexil::host::windowColours(screen.palette, nullptr);
    for (const auto& [w, h] : {std::pair{640, 400}, std::pair{960, 600}, std::pair{1600, 1200}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const auto placement = vexil::host::placePicture(w, h, ScaleMode::Integer, vexil::host::AspectMode::FourThree);
        ASSERT_EQ(placement.picture, (vexil::host::PixelRect{0, 0, w, h}));
        vexil::host::SoftwareScaler window;
        window.configure(placement, ScaleMode::Integer, PictureFilter::Crt);
        std::vector<std::uint32_t> shown(static_cast<std::size_t>(w) * h);
        window.draw(screen, colours, reinterpret_cast<std::uint8_t*>(shown.data()), w * 4, true);

        std::vector<std::uint8_t> picture(static_cast<std::size_t>(w) * h * 3);
        vexil::host::ScreenScaler(vexil::host::PictureSize{w, h}, PictureFilter::Crt)
            .draw(screen.pixels, screen.palette, vexil::host::PixelLayout::Rgb, picture.data(), w * 3);
        std::size_t differing = 0;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const std::uint8_t* rgb = &picture[i * 3];
            // The window's fourth byte is not shown (and the look weighs it too).
            const std::uint32_t pixel = std::uint32_t{rgb[0]} << 16 | std::uint32_t{rgb[1]} << 8 | rgb[2];
            differing += pixel != (shown[i] & 0xFFFFFFu) ? 1 : 0;
        }
        EXPECT_EQ(differing, 0u);
    }
}

}  // namespace
