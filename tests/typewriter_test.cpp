// The typewriter's stream handling, pen movement, linear addressing, clipping
// and page cycle, typed onto small fixtures.
#include <gtest/gtest.h>

#include <memory>
#include <string_view>
#include <vector>

#include "host/vm/virtual_machine.h"
#include "text/font.h"
#include "text/typewriter.h"

namespace {

using namespace vexil;
using namespace std::literals;

std::vector<std::uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

// What one cell leaves on an empty surface when its top-left corner is at
// offset `corner`, addressed linearly as the typewriter does.
void expectCell(std::vector<std::uint8_t>& expected, int cell, std::ptrdiff_t corner) {
    for (int r = 0; r < Font::kCellHeight; ++r) {
        for (int c = 0; c < Font::kCellWidth; ++c) {
            const std::uint8_t v = Font::pixel(cell, r, c);
            const std::ptrdiff_t o = corner + r * 320 + c;
            if (v != 0 && o < static_cast<std::ptrdiff_t>(expected.size())) expected[static_cast<std::size_t>(o)] = v + 64;
        }
    }
}

int cellOf(char ch) { return Charset::position(static_cast<std::uint8_t>(ch)); }

struct TypewriterFixture : ::testing::Test {
    std::unique_ptr<host::VirtualMachine> machine = std::make_unique<host::VirtualMachine>(host::VirtualMachineConfig{});
    std::unique_ptr<TextLayer> layer = std::make_unique<TextLayer>();
    std::unique_ptr<FrameBuffer> frame = std::make_unique<FrameBuffer>();
    Typewriter typewriter{*layer, *machine};
    std::vector<std::uint8_t> text;
    std::vector<std::uint8_t> screen = std::vector<std::uint8_t>(kScreenBytes, 0);

    void start(std::string_view s) {
        text = bytes(s);
        typewriter.reset(text);
    }
    void typeAll(Surface target) {
        while (typewriter.step(target) != TextControl::kEndOfText) {
        }
    }
};

TEST_F(TypewriterFixture, FirstNewlinePutsBlankCellAtRow15AndTextAt14) {
    start("\0a?b\0\0c\xff"sv);
    EXPECT_EQ(typewriter.step(screen), 0);
    EXPECT_EQ(typewriter.pen.x, 14);
    EXPECT_EQ(typewriter.pen.y, 15);
    typeAll(screen);
    // "?" is not in the Charset: a blank cell, and "b" one pitch further on.
    // Two newlines in a row leave text row 30 empty.
    std::vector<std::uint8_t> expected(kScreenBytes, 0);
    expectCell(expected, cellOf('a'), 15 * 320 + 14);
    expectCell(expected, cellOf('b'), 15 * 320 + 42);
    expectCell(expected, cellOf('c'), 45 * 320 + 14);
    EXPECT_EQ(screen, expected);
    EXPECT_EQ(typewriter.index, 0);
}

TEST_F(TypewriterFixture, TwentySecondCharacterSpillsOntoNextPixelRowsAndWraps) {
    // 21 characters end at x = 307; the 22nd is drawn at x = 308 and its last
    // two columns land at the left edge of the next pixel rows.
    start(std::string(1, '\0') + std::string(20, 'a') + "uu" + "m\xff");
    for (int i = 0; i < 21; ++i) typewriter.step(screen);
    EXPECT_EQ(typewriter.pen.x, 294);
    typewriter.step(screen);
    EXPECT_EQ(typewriter.pen.x, 308) << "the 21st character does not wrap";
    EXPECT_EQ(typewriter.pen.y, 15);
    typewriter.step(screen);
    EXPECT_EQ(typewriter.pen.x, 14) << "after the 22nd, the next row starts at x = 14 with no blank cell";
    EXPECT_EQ(typewriter.pen.y, 30);
    typeAll(screen);

    std::vector<std::uint8_t> expected(kScreenBytes, 0);
    for (int i = 0; i < 20; ++i) expectCell(expected, cellOf('a'), 15 * 320 + 14 + 14 * i);
    expectCell(expected, cellOf('u'), 15 * 320 + 294);
    expectCell(expected, cellOf('u'), 15 * 320 + 308);
    expectCell(expected, cellOf('m'), 30 * 320 + 14);
    EXPECT_EQ(screen, expected);
    // The u reaches column 13, so the spill is visible at column 1 of a row below.
    bool spilled = false;
    for (int r = 1; r <= 15; ++r) spilled = spilled || screen[static_cast<std::size_t>((15 + r) * 320 + 1)] != 0;
    EXPECT_TRUE(spilled);
}

TEST_F(TypewriterFixture, PenReturnsFromRow180ToRow0) {
    struct Case {
        const char* name;
        std::string tail;  // typed after eleven newlines have put the pen on row 165
        PenPosition after;
    };
    const std::vector<Case> cases = {
        {"a newline", std::string("\0", 1), {14, 0}},
        {"the wrap after a 22nd character", std::string(21, 'a') + "a", {14, 0}},
        {"21 characters", std::string(21, 'a'), {308, 165}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::fill(screen.begin(), screen.end(), 0);
        start(std::string(11, '\0') + c.tail + "\xff");
        for (std::size_t i = 0; i < 11 + c.tail.size(); ++i) typewriter.step(screen);
        EXPECT_EQ(typewriter.pen.x, c.after.x);
        EXPECT_EQ(typewriter.pen.y, c.after.y);
    }
    // A character after the return lands on row 0.
    std::fill(screen.begin(), screen.end(), 0);
    start(std::string(12, '\0') + "b\xff");
    typeAll(screen);
    std::vector<std::uint8_t> expected(kScreenBytes, 0);
    expectCell(expected, cellOf('b'), 14);
    EXPECT_EQ(screen, expected);
}

TEST_F(TypewriterFixture, ControlBytesMoveNothingAndDrawNothing) {
    start("\0ab\1c\xff"sv);
    typewriter.step(screen);
    typewriter.step(screen);
    typewriter.step(screen);
    const PenPosition pen = typewriter.pen;
    const std::vector<std::uint8_t> before = screen;

    EXPECT_EQ(typewriter.step(screen), TextControl::kEndOfPage);
    EXPECT_EQ(typewriter.pageComplete, 1);
    EXPECT_EQ(typewriter.index, 4);
    EXPECT_EQ(typewriter.pen.x, pen.x);
    EXPECT_EQ(screen, before);

    typewriter.step(screen);  // c
    const PenPosition penBeforeEnd = typewriter.pen;
    const std::vector<std::uint8_t> beforeEnd = screen;
    EXPECT_EQ(typewriter.step(screen), TextControl::kEndOfText);
    EXPECT_EQ(typewriter.index, 0);
    EXPECT_EQ(typewriter.pageComplete, 1);
    EXPECT_EQ(typewriter.pen.x, penBeforeEnd.x);
    EXPECT_EQ(typewriter.pen.y, penBeforeEnd.y);
    EXPECT_EQ(screen, beforeEnd);
    EXPECT_EQ(typewriter.step(screen), 0) << "the next byte is the stream's first again";
}

TEST_F(TypewriterFixture, EndOfTheSpanCountsAsEndOfText) {
    start("\0a"sv);  // no 255
    EXPECT_EQ(typewriter.step(screen), 0);
    EXPECT_EQ(typewriter.step(screen), 'a');
    EXPECT_EQ(typewriter.step(screen), TextControl::kEndOfText);
    EXPECT_EQ(typewriter.index, 0);
    typewriter.reset({});
    EXPECT_EQ(typewriter.step(screen), TextControl::kEndOfText);
}

TEST_F(TypewriterFixture, GlyphsBelowTheSurfaceAreClipped) {
    // A surface of 100 rows inside a larger buffer: rows 90..104 of a cell at
    // pen row 90, and a cell at pen row 165, must not reach the bytes after it.
    constexpr std::uint8_t kGuard = 0xEE;
    std::vector<std::uint8_t> buffer(TextLayer::kBytes + 20 * 320, kGuard);
    std::fill(buffer.begin(), buffer.begin() + TextLayer::kBytes, 0);
    const Surface surface(buffer.data(), TextLayer::kBytes);
    start(std::string(6, '\0') + std::string(21, 'u') + "u" + std::string(4, '\0') + "uuu\xff");
    typeAll(surface);

    std::vector<std::uint8_t> expected(TextLayer::kBytes, 0);
    for (int i = 0; i < 22; ++i) expectCell(expected, cellOf('u'), 90 * 320 + 14 + 14 * i);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), buffer.begin()));
    EXPECT_TRUE(std::all_of(buffer.begin() + TextLayer::kBytes, buffer.end(), [](std::uint8_t b) { return b == kGuard; }));
}

// Text pixels in rows 0..99 of the frame.
bool frameShows(const FrameBuffer& frame, const TextLayer& layer) {
    return std::equal(layer.pixels.begin(), layer.pixels.end(), frame.pixels.begin());
}

TEST_F(TypewriterFixture, PageHoldLastsNinetyTicksWhereverTheCountWraps) {
    for (const std::uint16_t startTick : {std::uint16_t{0}, std::uint16_t{32700}, std::uint16_t{65500}}) {
        SCOPED_TRACE(startTick);
        host::VirtualMachineConfig config;
        config.startTick = startTick;
        auto vm = std::make_unique<host::VirtualMachine>(config);
        auto page = std::make_unique<TextLayer>();
        Typewriter t(*page, *vm);
        const auto stream = bytes("\0a\1\0b\xff"sv);
        t.reset(stream);
        for (int i = 0; i < 3; ++i) {
            vm->waitRetraceEnd();
            t.pageStep(*frame);
        }
        ASSERT_EQ(t.pageComplete, 1);
        const std::uint16_t holdStart = t.holdStart;
        const TextLayer held = *page;
        int frames = 0;
        while (t.pageComplete == 1 && frames < 1000) {
            vm->waitRetraceEnd();
            frame->clear();
            t.pageStep(*frame);
            ++frames;
            const auto elapsed = static_cast<std::uint16_t>(vm->tickCount() - holdStart);
            if (t.pageComplete == 1) {
                ASSERT_LT(elapsed, 90);
                ASSERT_TRUE(frameShows(*frame, held));
            } else {
                EXPECT_EQ(elapsed, 90);
                EXPECT_TRUE(frameShows(*frame, held)) << "the frame in which the hold ends still shows the page";
            }
        }
        EXPECT_GT(frames, 300);
        EXPECT_EQ(t.pen.x, 0);
        EXPECT_EQ(t.pen.y, 0);
        EXPECT_TRUE(std::all_of(page->pixels.begin(), page->pixels.end(), [](std::uint8_t b) { return b == 0; }));
        // The next frame types the byte after the end of page: a newline.
        vm->waitRetraceEnd();
        frame->clear();
        t.pageStep(*frame);
        EXPECT_EQ(t.index, 4);
        EXPECT_EQ(t.pen.y, 15);
    }
}

}  // namespace
