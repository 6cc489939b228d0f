#include "host/vm/screenshot.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "host/pictures/png_writer.h"
#include "host/pictures/screen_picture.h"

namespace vexil::host {

Screenshot::Screenshot(std::uint64_t refresh, std::string path, std::optional<PictureSize> upscaled)
    : refresh_(refresh), path_(std::move(path)), upscaled_(upscaled) {
    file_ = std::fopen(path_.c_str(), "wb");
    if (!file_) throw std::runtime_error("cannot create screenshot file '" + path_ + "': " + std::strerror(errno));
}

Screenshot::~Screenshot() {
    if (file_) {
        std::fclose(file_);
        std::remove(path_.c_str());
    }
}

void Screenshot::offer(std::uint64_t refresh, const VideoMemory& screen, const Palette& palette) {
    if (!file_ || refresh != refresh_) return;
    const std::vector<std::uint8_t> png = upscaled_ ? encodeScreenPng(screen.pixels, palette, *upscaled_)
                                                    : encodeIndexedPng({screen.pixels, kScreenWidth, kScreenHeight}, palette);
    const bool written = std::fwrite(png.data(), 1, png.size(), file_) == png.size();
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!written || !closed) {
        std::remove(path_.c_str());
        throw std::runtime_error("cannot write screenshot file '" + path_ + "'");
    }
}

void Screenshot::finish(std::uint64_t lastRefresh) {
    if (!file_) return;
    std::fclose(file_);
    file_ = nullptr;
    std::remove(path_.c_str());
    throw std::runtime_error("no screenshot: refresh " + std::to_string(refresh_) +
                             " showed no graphics screen (the run ended at refresh " + std::to_string(lastRefresh) +
                             ")");
}

}  // namespace vexil::host
