// The contact sheet in docs/ shows the font as the grids in data/font/ draw it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "test_support.h"

namespace {

using vexil::testing::readFile;
using vexil::testing::tempPath;

TEST(FontSheet, DocsShowTheFontAsTheGridsDrawIt) {
    const std::string fresh = tempPath("font.png");
    const std::string command = std::string(VEXIL_FONT_SHEET) + " " + fresh;
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string drawn = readFile(fresh);
    ASSERT_FALSE(drawn.empty());
    EXPECT_TRUE(drawn == readFile(std::string(VEXIL_SOURCE_DIR) + "/docs/font.png"))
        << "docs/font.png is out of step with data/font: cmake --build BUILD --target font-sheet";
}

}  // namespace
