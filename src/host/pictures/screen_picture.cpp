#include "host/pictures/screen_picture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "host/pictures/png_writer.h"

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
    std::tm local{};
    localtime_r(&when, &local);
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
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) throw std::runtime_error("cannot create '" + path + "': " + std::strerror(errno));
        std::size_t done = 0;
        while (done < png.size()) {
            const ssize_t wrote = write(fd, png.data() + done, png.size() - done);
            if (wrote <= 0) break;
            done += static_cast<std::size_t>(wrote);
        }
        const bool closed = close(fd) == 0;
        if (done != png.size() || !closed) {
            std::remove(path.c_str());
            throw std::runtime_error("cannot write '" + path + "'");
        }
        return path;
    }
    throw std::runtime_error("cannot save a screen picture: " + stem + ".png and its numbered names are all taken");
}

}  // namespace vexil::host
