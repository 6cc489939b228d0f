// Where the picture goes in the window, and the surface path's drawing.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "host/pictures/picture_placement.h"
#include "software_scaler.h"

namespace {

using vexil::host::AspectMode;
using vexil::host::PixelRect;
using vexil::host::ScaleMode;

TEST(PicturePlacement, FitsTheLargestRectangleOfTheAspectAndCentresIt) {
    struct Case {
        int w, h;
        ScaleMode scale;
        AspectMode aspect;
        PixelRect picture;
        int prescale;
    };
    const Case cases[] = {
        {960, 720, ScaleMode::Sharp, AspectMode::FourThree, {0, 0, 960, 720}, 3},
        {1200, 700, ScaleMode::Sharp, AspectMode::FourThree, {133, 0, 933, 700}, 2},   // pillarboxed
        {960, 1000, ScaleMode::Nearest, AspectMode::FourThree, {0, 140, 960, 720}, 1}, // letterboxed
        {960, 720, ScaleMode::Sharp, AspectMode::Square, {0, 60, 960, 600}, 3},
        {2560, 1440, ScaleMode::Sharp, AspectMode::FourThree, {320, 0, 1920, 1440}, 6},  // HiDPI drawable
        {960, 720, ScaleMode::Integer, AspectMode::Square, {0, 60, 960, 600}, 1},
        {960, 720, ScaleMode::Integer, AspectMode::FourThree, {0, 60, 960, 600}, 1},  // 3 x 3 is nearest 5:6 that fits
        {1600, 1200, ScaleMode::Integer, AspectMode::FourThree, {0, 0, 1600, 1200}, 1},  // 5 x 6 exactly
        {200, 100, ScaleMode::Integer, AspectMode::FourThree, {33, 0, 133, 100}, 1},     // too small: shrunk to fit
    };
    for (const Case& c : cases) {
        const auto p = vexil::host::placePicture(c.w, c.h, c.scale, c.aspect);
        EXPECT_EQ(p.picture, c.picture) << c.w << "x" << c.h << ": " << p.picture.x << "," << p.picture.y << " "
                                        << p.picture.w << "x" << p.picture.h;
        EXPECT_EQ(p.prescale, c.prescale) << c.w << "x" << c.h;
    }
}

TEST(PicturePlacement, SharpBlendsOnlyAtTheSeamsBetweenSourcePixels) {
    // 200 rows into 720 through a 600-row intermediate: every drawable row is
    // one source row or a blend of two neighbours, and most are plain copies.
    const auto rows = vexil::host::axisTaps(200, 720, ScaleMode::Sharp, 3);
    int blended = 0;
    for (std::size_t y = 0; y < rows.size(); ++y) {
        const auto& t = rows[y];
        if (t.blends()) {
            ++blended;
            EXPECT_EQ(t.b, t.a + 1) << y;
        } else {
            EXPECT_EQ(t.a, t.b) << y;
        }
        if (y > 0) {
            EXPECT_GE(t.a, rows[y - 1].a) << y;
        }
    }
    EXPECT_EQ(rows.front().a, 0);
    EXPECT_EQ(rows.back().a, 199);
    EXPECT_GT(blended, 0);
    EXPECT_LT(blended, 720 / 3);
    // 320 columns into 960: whole copies, no blend at all.
    for (const auto& t : vexil::host::axisTaps(320, 960, ScaleMode::Sharp, 3)) EXPECT_FALSE(t.blends());
}

// Drawing only what changed must leave the window exactly as drawing it all.
TEST(SoftwareScaler, DrawingWhatChangedGivesWhatDrawingItAllGives) {
    struct Case {
        int w, h;
        ScaleMode scale;
        vexil::host::PictureFilter filter = vexil::host::PictureFilter::None;
    };
    const Case cases[] = {
        {960, 720, ScaleMode::Sharp},     // whole-factor columns, blended rows
        {1201, 701, ScaleMode::Sharp},    // blended columns, odd pitch
        {1000, 750, ScaleMode::Nearest},  // uneven repeats
        {960, 720, ScaleMode::Integer},
        // The glow reaches into the next piece; the scan lines weigh each row.
        {960, 720, ScaleMode::Sharp, vexil::host::PictureFilter::Crt},
        {1201, 701, ScaleMode::Sharp, vexil::host::PictureFilter::Crt},
        {1000, 750, ScaleMode::Nearest, vexil::host::PictureFilter::Crt},
    };
    std::mt19937 random(3);
    vexil::host::ColourTable colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = static_cast<std::uint32_t>(random());
    for (const Case& c : cases) {
        const auto placement = vexil::host::placePicture(c.w, c.h, c.scale, AspectMode::FourThree);
        vexil::host::ScreenPicture first;
        for (auto& p : first.pixels) p = static_cast<std::uint8_t>(random());
        vexil::host::ScreenPicture second = first;
        for (int i = 0; i < 300; ++i) second.pixels[random() % second.pixels.size()] = static_cast<std::uint8_t>(random());
        for (std::size_t x = 0; x < 320; ++x) second.pixels[150 * 320 + x] ^= 1;  // one whole row

        std::vector<std::uint32_t> stepwise(static_cast<std::size_t>(c.w) * c.h, 0);
        std::vector<std::uint32_t> atOnce(stepwise.size(), 0);
        vexil::host::SoftwareScaler a;
        a.configure(placement, c.scale, c.filter);
        a.draw(first, colours, reinterpret_cast<std::uint8_t*>(stepwise.data()), c.w * 4, true);
        const auto& rows = a.draw(second, colours, reinterpret_cast<std::uint8_t*>(stepwise.data()), c.w * 4, false);
        EXPECT_FALSE(rows.empty());
        vexil::host::SoftwareScaler b;
        b.configure(placement, c.scale, c.filter);
        b.draw(second, colours, reinterpret_cast<std::uint8_t*>(atOnce.data()), c.w * 4, true);
        std::size_t differing = 0;
        for (std::size_t i = 0; i < atOnce.size(); ++i) differing += atOnce[i] != stepwise[i] ? 1 : 0;
        EXPECT_EQ(differing, 0u) << c.w << "x" << c.h;
        // Nothing changed: nothing is drawn.
        EXPECT_TRUE(a.draw(second, colours, reinterpret_cast<std::uint8_t*>(stepwise.data()), c.w * 4, false).empty());
    }
}

// A window manager may make the window any size at all, however small or
// thin: every drawable from 1 x 1 up is drawn inside its own pixels (the
// target is exactly that big, so AddressSanitizer sees a stray write), and
// drawing what changed still gives what drawing it all gives.
TEST(SoftwareScaler, DrawsEveryTinyOrThinWindowWithinItsPixels) {
    std::vector<std::pair<int, int>> sizes;
    for (int w = 1; w <= 24; ++w) {
        for (int h = 1; h <= 24; ++h) sizes.emplace_back(w, h);
    }
    for (int n = 25; n <= 1000; n += n < 340 ? 1 : 37) {
        for (int thin = 1; thin <= 3; ++thin) {
            sizes.emplace_back(n, thin);
            sizes.emplace_back(thin, n);
        }
    }
    std::mt19937 random(5);
    vexil::host::ColourTable colours{};
    for (auto& c : colours) c = static_cast<std::uint32_t>(random()) | 1u;
    vexil::host::ScreenPicture first;
    for (auto& p : first.pixels) p = static_cast<std::uint8_t>(random());
    vexil::host::ScreenPicture second = first;
    for (int i = 0; i < 500; ++i) second.pixels[random() % second.pixels.size()] ^= 0x55;
    for (const ScaleMode scale : {ScaleMode::Sharp, ScaleMode::Nearest, ScaleMode::Integer}) {
        for (const auto& [w, h] : sizes) {
            const auto placement = vexil::host::placePicture(w, h, scale, AspectMode::FourThree);
            ASSERT_GE(placement.picture.x, 0);
            ASSERT_GE(placement.picture.y, 0);
            ASSERT_LE(placement.picture.x + placement.picture.w, w) << w << "x" << h;
            ASSERT_LE(placement.picture.y + placement.picture.h, h) << w << "x" << h;
            std::vector<std::uint32_t> stepwise(static_cast<std::size_t>(w) * h, 0);
            std::vector<std::uint32_t> atOnce(stepwise.size(), 0);
            vexil::host::SoftwareScaler a;
            a.configure(placement, scale);
            a.draw(first, colours, reinterpret_cast<std::uint8_t*>(stepwise.data()), w * 4, true);
            a.draw(second, colours, reinterpret_cast<std::uint8_t*>(stepwise.data()), w * 4, false);
            vexil::host::SoftwareScaler b;
            b.configure(placement, scale);
            b.draw(second, colours, reinterpret_cast<std::uint8_t*>(atOnce.data()), w * 4, true);
            ASSERT_EQ(atOnce, stepwise) << w << "x" << h;
            // The picture's pixels are all drawn: every colour here is odd.
            std::size_t drawn = 0;
            for (const std::uint32_t pixel : atOnce) drawn += pixel != 0 ? 1 : 0;
            ASSERT_EQ(drawn, static_cast<std::size_t>(placement.picture.w) * placement.picture.h) << w << "x" << h;
        }
    }
}

}  // namespace
