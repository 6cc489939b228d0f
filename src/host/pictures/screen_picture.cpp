/*
 * Encodes the screen as an upscaled RGB PNG and saves it under a name made from the local time.
 * The picture is encoded once, then names are tried in turn until one is free, so that an existing
 * file is not replaced. A name can also be lost between the check and the commit, which is handled
 * like one that was taken from the start.
 */
#include "host/pictures/screen_picture.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "host/pictures/png_writer.h"
#include "host/system/local_time.h"
#include "host/system/output_file.h"
#include "host/system/printable_text.h"

namespace vexil::host {

namespace {

constexpr int kMostSameSecondNames = 100;

}  // namespace

std::vector<std::uint8_t> encodeScreenPng(ScreenPixels screen, const Palette& palette, PictureSize size,
                                          PictureFilter filter) {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(size.width) * size.height * 3);
    upscaleScreen(screen, palette, size, PixelLayout::Rgb, rgb.data(), static_cast<std::ptrdiff_t>(size.width) * 3,
                  filter);
    return encodeRgbPng({rgb, size.width, size.height});
}

std::string screenPictureName(std::time_t when) {
    const std::tm local = localTime(when);
    char name[40];
    // The name takes 25 characters and the terminating zero for a four-digit year, well inside the
    // 40.
    std::strftime(name, sizeof name, "vexil-%Y%m%d-%H%M%S.png", &local);
    return name;
}

std::string saveScreenPicture(ScreenPixels screen, const Palette& palette, const std::string& folder,
                              PictureSize size, std::time_t when, PictureFilter filter) {
    const std::vector<std::uint8_t> png = encodeScreenPng(screen, palette, size, filter);
    const std::string base = screenPictureName(when);
    // Dropping the four characters of ".png" leaves room for a number before the extension. An
    // empty folder gives a path relative to the current directory.
    const std::string stem = (folder.empty() ? "" : folder + "/") + base.substr(0, base.size() - 4);
    // Whatever stands at a name, a dangling link too, keeps it.
    const auto taken = [](const std::string& path) {
        std::error_code ignored;
        return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
    };
    for (int n = 1; n <= kMostSameSecondNames; ++n) {
        // The first name has no number and the second ends in "-2.png", so the last one tried ends
        // in "-100.png".
        const std::string path = n == 1 ? stem + ".png" : stem + "-" + std::to_string(n) + ".png";
        if (taken(path)) continue;
        OutputFile file(path, false);
        file.write(png.data(), png.size());
        try {
            file.commit();
        } catch (const OutputError&) {
            if (taken(path)) continue;  // taken in the meantime: the next number
            throw;
        }
        return path;
    }
    throw std::runtime_error("cannot save a screen picture: " + printable(stem) +
                             ".png and its numbered names are all taken");
}

}  // namespace vexil::host
