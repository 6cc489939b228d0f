// The pictures in docs/ show the font as the grids in data/font/ draw it: each
// is drawn afresh the way the build draws it and compared pixel for pixel.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

using vexil::testing::runVexil;
using vexil::testing::tempPath;

struct Decoded {
    std::vector<std::uint8_t> rgb;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
};

Decoded decode(const std::string& path) {
    Decoded d;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return d;
    image.format = PNG_FORMAT_RGB;
    d.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, d.rgb.data(), 0, nullptr)) return {};
    d.width = image.width;
    d.height = image.height;
    return d;
}

struct DocsPicture {
    const char* file;
    // How the build draws it: font_sheet's arguments, or vexil's before
    // the output path.
    bool bySheet;
    const char* arguments;
};

const DocsPicture kPictures[] = {
    {"font.png", true, ""},
    {"font-sheet.png", true, "--large "},
    {"running.png", false, "--headless --screenshot=300:"},
    {"endscreen.png", false, "--headless --keys=400,600 --screenshot=500:"},
};

TEST(DocsPictures, ShowWhatTheBuildDraws) {
    for (const DocsPicture& picture : kPictures) {
        SCOPED_TRACE(picture.file);
        const std::string fresh = tempPath(std::string("fresh-") + picture.file);
        if (picture.bySheet) {
            const std::string command = std::string(VEXIL_FONT_SHEET) + " " + picture.arguments + fresh;
            ASSERT_EQ(std::system(command.c_str()), 0);
        } else {
            const auto r = runVexil(picture.arguments + fresh);
            ASSERT_EQ(r.exitCode, 0) << r.err;
        }
        const Decoded drawn = decode(fresh);
        const Decoded kept = decode(std::string(VEXIL_SOURCE_DIR) + "/docs/" + picture.file);
        ASSERT_GT(drawn.width, 0u);
        EXPECT_EQ(kept.width, drawn.width);
        EXPECT_EQ(kept.height, drawn.height);
        EXPECT_TRUE(kept.rgb == drawn.rgb)
            << "docs/" << picture.file << " is out of step with the build: cmake --build BUILD --target docs-pictures";
    }
}

}  // namespace
