/*
 * Writes dollar-terminated strings to a TextConsole, then checks cursor, cells and screen text for
 * control characters, wrapping, scrolling and clearing.
 */
#include <gtest/gtest.h>

#include "host/pc/text_console.h"

namespace {

using vexil::host::TextConsole;

TEST(TextConsole, CarriageReturnLineFeedAndWrap) {
    TextConsole c;
    // The count covers the eight bytes before the dollar, control characters included. The
    // carriage return only moves the cursor, so X replaces a and b stays.
    EXPECT_EQ(c.writeUntilDollar("ab\rX\n\rcd$ignored"), 8u);
    EXPECT_EQ(c.screenText(), "Xb\ncd\n");
    EXPECT_EQ(c.cursorRow(), 1);
    EXPECT_EQ(c.cursorColumn(), 2);

    TextConsole w;
    w.writeUntilDollar((std::string(80, 'a') + "b$").c_str());  // wraps after column 79
    EXPECT_EQ(w.cursorRow(), 1);
    EXPECT_EQ(w.cursorColumn(), 1);
    EXPECT_EQ(w.at(1, 0), 'b');
}

TEST(TextConsole, LineFeedAtTheBottomScrolls) {
    TextConsole c;
    std::string text;
    // From row 0, 24 line feeds reach the bottom row; the other two each scroll.
    for (int i = 0; i < 26; ++i) text += "line" + std::to_string(i) + "\r\n";
    text += "$";
    c.writeUntilDollar(text.c_str());
    EXPECT_EQ(c.cursorRow(), 24);
    EXPECT_EQ(c.at(0, 0), 'l');
    EXPECT_EQ(c.at(0, 4), '2');  // "line2": two lines scrolled away
    EXPECT_EQ(c.screenText().substr(0, 6), "line2\n");
}

TEST(TextConsole, ClearPutsTheCursorHomeAndTheScreenIsEmpty) {
    TextConsole c;
    c.writeUntilDollar("hello\n\n$");
    c.clear();
    EXPECT_EQ(c.screenText(), "");
    EXPECT_EQ(c.cursorRow(), 0);
    EXPECT_EQ(c.cursorColumn(), 0);
}

}  // namespace
