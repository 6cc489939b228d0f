#include "host/pictures/screen_picture.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "host/pictures/png_writer.h"
#include "host/system/local_time.h"

namespace vexil::host {

namespace {

constexpr int kMostSameSecondNames = 100;

}  // namespace

std::vector<std::uint8_t> encodeScreenPng(ScreenPixels screen, const Palette& palette, PictureSize size) {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(size.width) * size.height * 3);
    upscaleScreen(screen, palette, size, PixelLayout::Rgb, rgb.data(), static_cast<std::ptrdiff_t>(size.width) * 3);
    return encodeRgbPng({rgb, size.width, size.height});
}

std::string screenPictureName(std::time_t when) {
    const std::tm local = localTime(when);
    char name[40];
    std::strftime(name, sizeof name, "vexil-%Y%m%d-%H%M%S.png", &local);
    return name;
}

std::string saveScreenPicture(ScreenPixels screen, const Palette& palette, const std::string& folder,
                              PictureSize size, std::time_t when) {
    const std::vector<std::uint8_t> png = encodeScreenPng(screen, palette, size);
    const std::string base = screenPictureName(when);
    const std::string stem = (folder.empty() ? "" : folder + "/") + base.substr(0, base.size() - 4);
    for (int n = 1; n <= kMostSameSecondNames; ++n) {
        const std::string path = n == 1 ? stem + ".png" : stem + "-" + std::to_string(n) + ".png";
        // "x": created afresh or not at all, never opened over another file.
        std::FILE* file = std::fopen(path.c_str(), "wbx");
        if (!file && errno == EEXIST) continue;
        if (!file) throw std::runtime_error("cannot create '" + path + "': " + std::strerror(errno));
        const std::size_t done = std::fwrite(png.data(), 1, png.size(), file);
        const bool closed = std::fclose(file) == 0;
        if (done != png.size() || !closed) {
            std::remove(path.c_str());
            throw std::runtime_error("cannot write '" + path + "'");
        }
        return path;
    }
    throw std::runtime_error("cannot save a screen picture: " + stem + ".png and its numbered names are all taken");
}

}  // namespace vexil::host
