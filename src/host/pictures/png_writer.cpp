/*
 * Turns pictures held as raw pixels into PNG bytes in memory, and can put an indexed one into a
 * file. Both encoders first check that the pixel count matches the stated size, then describe the
 * picture to libpng and share one encoding step. Bad dimensions throw std::invalid_argument;
 * libpng and file failures throw std::runtime_error.
 */
#include "host/pictures/png_writer.h"

#include <png.h>

#include "host/pictures/wide_palette.h"
#include "host/system/printable_text.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace vexil::host {

namespace {

// libpng's simplified interface: no setjmp, the failure comes back as 0.
std::vector<std::uint8_t> encodeImage(png_image& image, const std::uint8_t* pixels, int rowBytes,
                                      const std::uint8_t* colours) {
    png_alloc_size_t size = 0;
    // This is a libpng macro that takes image and size by name, not by address. It does a full
    // encoding without storing it, just to learn the size the buffer needs.
    if (!png_image_write_get_memory_size(image, size, 0, pixels, rowBytes, colours)) {
        throw std::runtime_error(std::string("cannot encode PNG: ") + image.message);
    }
    std::vector<std::uint8_t> bytes(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels, rowBytes, colours)) {
        throw std::runtime_error(std::string("cannot encode PNG: ") + image.message);
    }
    // libpng sets size to the bytes it really wrote, so the vector is cut to the PNG's exact end.
    bytes.resize(size);
    return bytes;
}

png_image imageOf(int width, int height, png_uint_32 format) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = format;
    return image;
}

// libpng gets only a pointer and a row length, so this check is what keeps it from reading past
// the pixels. A 320 x 200 RGB picture must hold exactly 192,000 bytes.
bool fills(std::size_t bytes, int width, int height, int perPixel) {
    return width > 0 && height > 0 &&
           bytes == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * static_cast<std::size_t>(perPixel);
}

}  // namespace

std::vector<std::uint8_t> encodeIndexedPng(const IndexedPicture& picture, const Palette& palette) {
    if (!fills(picture.pixels.size(), picture.width, picture.height, 1)) {
        throw std::invalid_argument("indexed picture: the pixels do not fill its width and height");
    }
    const WidePalette colours = widenPalette(palette);

    png_image image = imageOf(picture.width, picture.height, PNG_FORMAT_RGB_COLORMAP);
    image.colormap_entries = 256;
    return encodeImage(image, picture.pixels.data(), picture.width, colours.data());
}

std::vector<std::uint8_t> encodeRgbPng(const RgbPicture& picture) {
    if (!fills(picture.pixels.size(), picture.width, picture.height, 3)) {
        throw std::invalid_argument("RGB picture: the pixels do not fill its width and height");
    }
    png_image image = imageOf(picture.width, picture.height, PNG_FORMAT_RGB);
    return encodeImage(image, picture.pixels.data(), picture.width * 3, nullptr);
}

void writeIndexedPng(const std::string& path, const IndexedPicture& picture, const Palette& palette) {
    // Encoding comes before fopen, because "wb" empties an existing file: a picture that cannot be
    // encoded leaves the old file as it was.
    const std::vector<std::uint8_t> bytes = encodeIndexedPng(picture, palette);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) throw std::runtime_error("cannot create PNG file '" + printable(path) + "': " + std::strerror(errno));
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fwrite may only have filled the buffer, so a full disk can first show when fclose flushes
    // it. The file is closed even after a failed write.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) throw std::runtime_error("cannot write PNG file '" + printable(path) + "'");
}

}  // namespace vexil::host
