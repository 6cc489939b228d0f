// The two texts: their sizes, the page lengths of the loop, the board's
// number on page 1, and where their ink lands when typed.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "host/vm/virtual_machine.h"
#include "intro/board_settings.h"
#include "text/intro_texts.h"
#include "text/typewriter.h"

namespace {

using namespace vexil;

// Grows over repeated add() calls, so one instance can cover several pages. The fields start
// inverted (9999 against -1), which lets the first inked byte set all four; a surface of zeros
// leaves them as they were. A byte's offset gives its place on 320-pixel rows: offset 5134 is x
// 14, y 16.
struct InkBounds {
    int left = 9999, right = -1, top = 9999, bottom = -1;
    void add(const std::vector<std::uint8_t>& surface) {
        for (std::size_t o = 0; o < surface.size(); ++o) {
            if (surface[o] == 0) continue;
            const int x = static_cast<int>(o % 320);
            const int y = static_cast<int>(o / 320);
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
};

TEST(IntroTexts, PagesHaveTheirLengthsAndTheLoopEndsWithEndOfText) {
    ASSERT_EQ(IntroPages.size(), 830u);
    ASSERT_EQ(EndScreenText.size(), 131u);
    std::vector<std::size_t> pageLengths;
    std::size_t start = 0;
    for (std::size_t i = 0; i < IntroPages.size(); ++i) {
        if (IntroPages[i] == TextControl::kEndOfPage) {
            // The length counts the end-of-page byte itself. The ten lengths therefore add up to
            // 829, and the end-of-text byte at index 829 makes the 830 checked above.
            pageLengths.push_back(i + 1 - start);
            start = i + 1;
        }
    }
    EXPECT_EQ(pageLengths, (std::vector<std::size_t>{90, 69, 89, 89, 69, 69, 91, 112, 66, 85}));
    EXPECT_EQ(start, 829u);
    EXPECT_EQ(IntroPages.back(), TextControl::kEndOfText);
    EXPECT_EQ(EndScreenText.back(), TextControl::kEndOfText);
    EXPECT_EQ(std::count(EndScreenText.begin(), EndScreenText.end(), TextControl::kEndOfPage), 0);
    EXPECT_EQ(std::count(EndScreenText.begin(), EndScreenText.end(), TextControl::kEndOfText), 1);
}

TEST(IntroTexts, PageOneShowsTheBoardsNumberInThreeGroups) {
    // The second line of page 1: the bytes after its second newline.
    const auto* line = std::find(IntroPages.begin() + 1, IntroPages.end(), TextControl::kNewline) + 1;
    // 21 characters are four spaces, groups of 3, 3 and 4 digits with a space between them, and
    // five spaces. Searching from the second byte passes over the newline that opens the page.
    const std::string typed(line, line + 21);
    std::string digits;
    for (char c : kBoardTelephone) {
        if (c >= '0' && c <= '9') digits += c;
    }
    ASSERT_EQ(digits.size(), 10u);
    EXPECT_EQ(typed, "    " + digits.substr(0, 3) + " " + digits.substr(3, 3) + " " + digits.substr(6, 4) + "     ");
    EXPECT_EQ(line[21], TextControl::kNewline);
}

TEST(IntroTexts, InkStaysInsideItsArea) {
    auto machine = std::make_unique<host::VirtualMachine>(host::VirtualMachineConfig{});
    auto layer = std::make_unique<TextLayer>();
    Typewriter typewriter(*layer, *machine);

    // Each page on a wiped layer, from pen (0, 0), as the page cycle types it.
    InkBounds pages;
    typewriter.reset(IntroPages);
    int pageCount = 0;
    for (;;) {
        // A new zeroed buffer for each page keeps the ink of earlier pages out of this one's
        // bounds.
        std::vector<std::uint8_t> page(TextLayer::kBytes, 0);
        std::uint8_t b = 0;
        do b = typewriter.step(page);
        while (b != TextControl::kEndOfPage && b != TextControl::kEndOfText);
        // The loop text closes with end-of-text straight after its tenth end-of-page, so this last
        // turn has typed no page and is neither counted nor measured.
        if (b == TextControl::kEndOfText) break;
        ++pageCount;
        pages.add(page);
        // The pen is set back here, between pages; without it the next page would not start from
        // (0, 0).
        typewriter.pen = {};
    }
    EXPECT_EQ(pageCount, 10);
    EXPECT_EQ(pages.top, 16);
    EXPECT_EQ(pages.bottom, 89);
    EXPECT_EQ(pages.left, 14);
    EXPECT_EQ(pages.right, 292);

    InkBounds endScreen;
    std::vector<std::uint8_t> screen(kScreenBytes, 0);
    typewriter.reset(EndScreenText);
    while (typewriter.step(screen) != TextControl::kEndOfText) {
    }
    endScreen.add(screen);
    EXPECT_EQ(endScreen.top, 46);
    EXPECT_EQ(endScreen.bottom, 164);
    EXPECT_EQ(endScreen.left, 14);
    EXPECT_EQ(endScreen.right, 278);
    // Reaching end-of-text puts the reading index back at the start of the text.
    EXPECT_EQ(typewriter.index, 0);
}

}  // namespace
