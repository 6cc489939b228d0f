// The pictures in docs/ show the font as the grids in data/font/ draw it: each
// is drawn afresh the way the build draws it and compared pixel for pixel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "png_decode.h"
#include "test_support.h"

namespace {

using vexil::testing::decodePngFile;
using vexil::testing::runVexil;
using vexil::testing::tempPath;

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
        const auto drawn = decodePngFile(fresh);
        const auto kept = decodePngFile(std::string(VEXIL_SOURCE_DIR) + "/docs/" + picture.file);
        ASSERT_GT(drawn.width, 0);
        EXPECT_EQ(kept.width, drawn.width);
        EXPECT_EQ(kept.height, drawn.height);
        EXPECT_TRUE(kept.rgb == drawn.rgb)
            << "docs/" << picture.file << " is out of step with the build: cmake --build BUILD --target docs-pictures";
    }
}

}  // namespace
