// Indexed pictures as PNG: read back, every pixel shows its register's colour.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "host/pictures/png_writer.h"
#include "png_decode.h"

namespace {

using namespace vexil::host;

TEST(PngWriter, AnIndexedPictureReadsBackThroughItsPalette) {
    Palette palette{};
    // Components stay within 0..63. Red and green repeat every 64 registers and blue steps every
    // 4, so together they tell all 256 apart: registers 0 and 64 differ only in blue, 0 against
    // 16.
    for (int reg = 0; reg < 256; ++reg) {
        palette[reg * 3] = static_cast<std::uint8_t>(reg & 63);
        palette[reg * 3 + 1] = static_cast<std::uint8_t>(63 - (reg & 63));
        palette[reg * 3 + 2] = static_cast<std::uint8_t>(reg >> 2);
    }
    const std::vector<std::uint8_t> pixels = {0, 1, 63, 64, 200, 255};
    const std::vector<std::uint8_t> png = encodeIndexedPng({pixels, 3, 2}, palette);

    // IHDR: width, height, bit depth 8, colour type 3 (palette).
    ASSERT_GT(png.size(), 33u);
    // The IHDR data starts at byte 16, after the 8-byte signature and the chunk's length and type.
    // Bytes 19 and 23 are the low ends of two big-endian 32-bit sizes.
    EXPECT_EQ(png[19], 3);
    EXPECT_EQ(png[23], 2);
    EXPECT_EQ(png[24], 8);
    EXPECT_EQ(png[25], 3);

    const auto decoded = vexil::testing::decodePngBytes(png);
    const std::vector<std::uint8_t>& rgb = decoded.rgb;
    ASSERT_EQ(rgb.size(), 18u);
    EXPECT_EQ(decoded.width, 3);
    EXPECT_EQ(decoded.height, 2);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(rgb[i * 3 + c], widenComponent(palette[pixels[i] * 3 + c])) << "pixel " << i;
        }
    }
}

TEST(PngWriter, RefusesPixelsThatDoNotFitAndPathsThatCannotBeWritten) {
    const Palette palette{};
    const std::vector<std::uint8_t> pixels(5);
    EXPECT_THROW(encodeIndexedPng({pixels, 3, 2}, palette), std::invalid_argument);
    EXPECT_THROW(encodeIndexedPng({pixels, 0, 0}, palette), std::invalid_argument);
    // Six pixels do fit 3 x 2, so the exception has to come from the path: a runtime_error, not an
    // invalid_argument.
    const std::vector<std::uint8_t> six(6);
    EXPECT_THROW(writeIndexedPng("/nonexistent-dir/x.png", {six, 3, 2}, palette), std::runtime_error);
}

}  // namespace
