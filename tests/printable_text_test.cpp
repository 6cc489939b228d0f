// Outside text in a message: one line, no escape sequences, and UTF-8 shown
// as the text it is where the terminal takes UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "host/system/printable_text.h"

namespace {

using vexil::host::oneLine;
using vexil::host::printable;

TEST(PrintableText, ControlsAndForeignBytesAreEscapedAndUtf8ShownWhereTheLocaleTakesIt) {
    struct Case {
        std::string text;
        std::string asUtf8;   // in a UTF-8 locale
        std::string asAscii;  // in any other
    };
    const Case cases[] = {
        {"plain.wav", "plain.wav", "plain.wav"},
        {"a\nb\x1b[2J\\c", "a\\x0ab\\x1b[2J\\x5cc", "a\\x0ab\\x1b[2J\\x5cc"},
        {"m\xc3\xbcsik.wav", "m\xc3\xbcsik.wav", "m\\xc3\\xbcsik.wav"},             // ü
        {"\xe6\x97\xa5\xf0\x9f\x8e\xb5", "\xe6\x97\xa5\xf0\x9f\x8e\xb5", "\\xe6\\x97\\xa5\\xf0\\x9f\\x8e\\xb5"},
        {"cut\xc3", "cut\\xc3", "cut\\xc3"},                                         // a sequence cut short
        {"\xc0\xaf", "\\xc0\\xaf", "\\xc0\\xaf"},                                    // an overlong '/'
        {"\xed\xa0\x80", "\\xed\\xa0\\x80", "\\xed\\xa0\\x80"},                      // a surrogate
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80", "\\xf4\\x90\\x80\\x80"},        // past U+10FFFF
        {"\xc2\x9b" "2J", "\\xc2\\x9b" "2J", "\\xc2\\x9b" "2J"},                     // C1's escape sequence start
        {"a\xe2\x80\xa8" "b", "a\\xe2\\x80\\xa8" "b", "a\\xe2\\x80\\xa8" "b"},       // the line separator
        {"evil\xe2\x80\xae" "vaw.txt", "evil\\xe2\\x80\\xae" "vaw.txt", "evil\\xe2\\x80\\xae" "vaw.txt"},  // right-to-left
        {"\x7f", "\\x7f", "\\x7f"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(printable(c.text, true), c.asUtf8) << c.asUtf8;
        EXPECT_EQ(printable(c.text, false), c.asAscii) << c.asAscii;
    }
    // A message keeps its own backslashes; its breaks go as in a path.
    EXPECT_EQ(oneLine("C:\\DOS\nm\xc3\xbc", true), "C:\\DOS\\x0am\xc3\xbc");
    EXPECT_EQ(oneLine("C:\\DOS\nm\xc3\xbc", false), "C:\\DOS\\x0am\\xc3\\xbc");
}

}  // namespace
