// Upscaled true-colour pictures of the screen: --screenshot-size and the
// pictures the desktop host saves on F12.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <regex>
#include <vector>

#include "host/pictures/screen_picture.h"
#include "png_decode.h"
#include "test_support.h"

namespace {

using namespace vexil::host;
using vexil::testing::decodePngFile;
using vexil::testing::DecodedPng;
using vexil::testing::readFile;
using vexil::testing::runVexil;
using vexil::testing::tempPath;

// Pixels of the picture that are not their screen pixel's palette colour.
int wrongPixels(const DecodedPng& picture, const std::uint8_t* screen, const std::uint8_t* palette) {
    // Both divisions are whole, so the picture must be an exact multiple of 320x200 and no
    // smaller: 640x600 gives blocks 2 wide and 3 high, while a width under 320 would give sx = 0
    // and a division by zero below.
    const int sx = picture.width / 320;
    const int sy = picture.height / 200;
    int wrong = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            // In a 640x600 picture, pixel (5, 7) maps to column 5 / 2 = 2 and row 7 / 3 = 2, which
            // is screen[642].
            const std::uint8_t reg = screen[(y / sy) * 320 + x / sx];
            for (int c = 0; c < 3; ++c) {
                // Each component counts on its own, so one pixel can add up to three; callers
                // compare the total only with zero.
                wrong += picture.rgb[(static_cast<std::size_t>(y) * picture.width + x) * 3 + c] !=
                         widenComponent(palette[reg * 3 + c]);
            }
        }
    }
    return wrong;
}

TEST(ScreenPicture, AnUpscaledScreenshotIsTheDumpedScreenInBlocks) {
    const std::string png = tempPath("upscaled.png");
    const std::string dump = tempPath("upscaled.dump");
    // The dump's range starts and ends at the refresh the screenshot names, so the dump holds one
    // record and both outputs show the same screen.
    const auto r = runVexil("--headless --keys=89,200 --dump=" + dump + " --dump-from=130 --dump-to=130 --screenshot=130:" +
                            png + " --screenshot-size=640x600");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string file = readFile(png);
    // Guards the read of byte 25, the colour type in a PNG's header: 8 bytes of signature, 8 of
    // chunk length and type, 8 of width and height, 1 of bit depth.
    ASSERT_GT(file.size(), 26u);
    EXPECT_EQ(file[25], 2) << "true colour, not indexed";
    const DecodedPng picture = decodePngFile(png);
    ASSERT_EQ(picture.width, 640);
    ASSERT_EQ(picture.height, 600);
    const std::string record = readFile(dump);
    // Four leading bytes, 256 palette entries of 3 components, then 320 x 200 screen bytes; an
    // exact match also rules out a second record.
    ASSERT_EQ(record.size(), 4u + 768 + 64000);
    const auto* palette = reinterpret_cast<const std::uint8_t*>(record.data() + 4);
    EXPECT_EQ(wrongPixels(picture, palette + 768, palette), 0);

    EXPECT_EQ(runVexil("--headless --keys=1,2 --screenshot-size=1600x1200").exitCode, 2) << "needs --screenshot";
}

// --filter=crt: the screenshot is upscaled to the default size even without
// --screenshot-size, and is the dumped screen through the look.
TEST(ScreenPicture, ACrtScreenshotIsTheDumpedScreenThroughTheLook) {
    const std::string png = tempPath("crt.png");
    const std::string dump = tempPath("crt.dump");
    const auto r = runVexil("--headless --keys=89,200 --dump=" + dump + " --dump-from=130 --dump-to=130 --screenshot=130:" +
                            png + " --filter=crt");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const DecodedPng picture = decodePngFile(png);
    // Left at its defaults, this is the size expected when the option is not given.
    const PictureSize size;
    ASSERT_EQ(picture.width, size.width);
    ASSERT_EQ(picture.height, size.height);
    const std::string record = readFile(dump);
    ASSERT_EQ(record.size(), 4u + 768 + 64000);
    Palette palette{};
    std::copy_n(record.data() + 4, palette.size(), palette.begin());
    std::array<std::uint8_t, vexil::kScreenBytes> screen{};
    std::copy_n(record.data() + 4 + 768, screen.size(), screen.begin());
    std::vector<std::uint8_t> expected(static_cast<std::size_t>(size.width) * size.height * 3);
    // A stride of width * 3 leaves no padding between rows, so the buffer can be compared whole
    // with the decoded picture.
    upscaleScreen(screen, palette, size, PixelLayout::Rgb, expected.data(), size.width * 3, PictureFilter::Crt);
    EXPECT_TRUE(picture.rgb == expected);
    // The screen of that refresh is one the look changes.
    std::vector<std::uint8_t> plain(expected.size());
    // With no filter argument the picture is plain. If it equalled the filtered one, the
    // comparison above would pass even with the filter ignored.
    upscaleScreen(screen, palette, size, PixelLayout::Rgb, plain.data(), size.width * 3);
    EXPECT_FALSE(plain == expected);
}

TEST(ScreenPicture, SavedPicturesAreNamedForTheTimeAndNeverReplaceAFile) {
    const std::string folder = tempPath("saved");
    // The folder has to exist first, as saving into a missing one throws.
    mkdir(folder.c_str(), 0755);
    std::array<std::uint8_t, 64000> screen{};
    // 7 shares no factor with 256, so any 256 pixels in a run use every register, and each row
    // starts 192 registers on from the last (320 * 7 mod 256), which exposes a shifted row.
    for (std::size_t i = 0; i < screen.size(); ++i) screen[i] = static_cast<std::uint8_t>(i * 7);
    const Palette palette = defaultMode13Palette();
    const std::time_t when = 1'766'416'332;

    const std::string name = screenPictureName(when);
    EXPECT_TRUE(std::regex_match(name, std::regex("vexil-[0-9]{8}-[0-9]{6}\\.png"))) << name;
    // Both saves get the same time and so want the same name, which forces the second to take the
    // "-2" suffix.
    const std::string first = saveScreenPicture(screen, palette, folder, {}, when);
    const std::string second = saveScreenPicture(screen, palette, folder, {}, when);
    EXPECT_EQ(first, folder + "/" + name);
    EXPECT_EQ(second, folder + "/" + name.substr(0, name.size() - 4) + "-2.png");
    // Decoded after both saves, so this also shows that the second left the first file intact.
    const DecodedPng picture = decodePngFile(first);
    ASSERT_EQ(picture.width, 1600);
    ASSERT_EQ(picture.height, 1200);
    EXPECT_EQ(wrongPixels(picture, screen.data(), palette.data()), 0);
    EXPECT_EQ(readFile(first), readFile(second));

    EXPECT_THROW(saveScreenPicture(screen, palette, "/nonexistent-dir", {}, when), std::runtime_error);
}

}  // namespace
