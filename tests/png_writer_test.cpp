// Indexed pictures as PNG: read back, every pixel shows its register's colour.
#include <gtest/gtest.h>
#include <png.h>

#include <stdexcept>
#include <vector>

#include "host/pictures/png_writer.h"

namespace {

using namespace vexil::host;

// The PNG decoded to 8-bit RGB by libpng; empty when it cannot be read.
std::vector<std::uint8_t> decodeRgb(const std::vector<std::uint8_t>& png, int& width, int& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return rgb;
}

TEST(PngWriter, AnIndexedPictureReadsBackThroughItsPalette) {
    Palette palette{};
    for (int reg = 0; reg < 256; ++reg) {
        palette[reg * 3] = static_cast<std::uint8_t>(reg & 63);
        palette[reg * 3 + 1] = static_cast<std::uint8_t>(63 - (reg & 63));
        palette[reg * 3 + 2] = static_cast<std::uint8_t>(reg >> 2);
    }
    const std::vector<std::uint8_t> pixels = {0, 1, 63, 64, 200, 255};
    const std::vector<std::uint8_t> png = encodeIndexedPng({pixels, 3, 2}, palette);

    // IHDR: width, height, bit depth 8, colour type 3 (palette).
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(png[19], 3);
    EXPECT_EQ(png[23], 2);
    EXPECT_EQ(png[24], 8);
    EXPECT_EQ(png[25], 3);

    int width = 0;
    int height = 0;
    const std::vector<std::uint8_t> rgb = decodeRgb(png, width, height);
    ASSERT_EQ(rgb.size(), 18u);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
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
    const std::vector<std::uint8_t> six(6);
    EXPECT_THROW(writeIndexedPng("/nonexistent-dir/x.png", {six, 3, 2}, palette), std::runtime_error);
}

}  // namespace
