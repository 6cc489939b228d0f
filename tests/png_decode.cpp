/*
 * Decodes a PNG from a path or from memory into packed RGB: libpng's begin call parses the header,
 * one shared step converts the pixels, and a failure of either returns an empty 0 x 0 picture.
 */
#include "png_decode.h"

#include <png.h>

namespace vexil::testing {
namespace {

// Finishes a read that png_image_begin_read_* started.
DecodedPng finish(png_image& image) {
    // The format must be set before PNG_IMAGE_SIZE, which works out the buffer's bytes from it.
    image.format = PNG_FORMAT_RGB;
    DecodedPng d;
    d.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, d.rgb.data(), 0, nullptr)) return {};
    d.width = static_cast<int>(image.width);
    d.height = static_cast<int>(image.height);
    return d;
}

}  // namespace

DecodedPng decodePngFile(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    return finish(image);
}

DecodedPng decodePngBytes(const std::vector<std::uint8_t>& png) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return {};
    return finish(image);
}

}  // namespace vexil::testing
