/*
 * Keeps the screen of one chosen refresh as a PNG. offer() may be called at will: it ignores other
 * refreshes and whatever follows the first match, and writes and closes the file in one go.
 * finish() comes after the run and turns a picture never taken into an error.
 */
#include "host/vm/screenshot.h"

#include <stdexcept>
#include <vector>

#include "host/pictures/png_writer.h"
#include "host/pictures/screen_picture.h"

namespace vexil::host {

Screenshot::Screenshot(std::uint64_t refresh, std::string path, std::optional<PictureSize> upscaled, bool force,
                       PictureFilter filter)
    : refresh_(refresh),
      upscaled_(filter == PictureFilter::None ? upscaled : upscaled.value_or(PictureSize{})),
      filter_(filter),
      file_(std::move(path), force) {}

void Screenshot::offer(std::uint64_t refresh, const VideoMemory& screen, const Palette& palette) {
    if (taken_ || refresh != refresh_) return;
    const std::vector<std::uint8_t> png = upscaled_ ? encodeScreenPng(screen.pixels, palette, *upscaled_, filter_)
                                                    : encodeIndexedPng({screen.pixels, kScreenWidth, kScreenHeight}, palette);
    // Set only after the encoding, so an encoder that throws leaves the picture untaken.
    taken_ = true;
    file_.write(png.data(), png.size());
    file_.close();
}

void Screenshot::finish(std::uint64_t lastRefresh) {
    if (taken_) return;
    throw std::runtime_error("no screenshot: refresh " + std::to_string(refresh_) +
                             " showed no graphics screen (the run ended at refresh " + std::to_string(lastRefresh) +
                             ")");
}

}  // namespace vexil::host
