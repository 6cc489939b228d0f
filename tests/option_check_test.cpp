/*
 * Checks which command tails make skipsSoundDetection answer yes, and how makeCommandTail lays out
 * such a tail from words. The scan tests go through rawTail, which puts the bytes in place
 * unaltered, so that tabs, a missing first space or an early carriage return can be tried. The
 * last test joins the two functions, scanning a tail that was built from words.
 */
#include <gtest/gtest.h>

#include "host/command_line.h"
#include "intro/option_check.h"

namespace {

using vexil::skipsSoundDetection;
using vexil::host::makeCommandTail;

// The carriage return lands at index text.size() and is not counted in the length, so the text
// must be shorter than the tail's buffer.
vexil::CommandTail rawTail(const std::string& text) {
    vexil::CommandTail tail;
    tail.length = static_cast<std::uint8_t>(text.size());
    std::copy(text.begin(), text.end(), tail.text.begin());
    tail.text[text.size()] = 0x0D;
    return tail;
}

struct TailCase {
    const char* tail;
    bool skips;
};

TEST(OptionCheck, OnlyTheFirstCharacterThatIsNotASpaceCounts) {
    const TailCase cases[] = {
        {" N", true},          {" n", true},         {"  N", true},         {" Nothing", true},
        {" nope N", true},     {"", false},          {" ", false},          {"   ", false},
        {" x", false},         {" /N", false},       {" -n", false},        {" \tN", false},
        {" yes N", false},     {" NN", true},        {"N", true},           {"\rN", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(skipsSoundDetection(rawTail(c.tail)), c.skips) << "tail '" << c.tail << "'";
    }
}

TEST(OptionCheck, TheScanReadsAtMostTenCharacters) {
    EXPECT_TRUE(skipsSoundDetection(rawTail(std::string(9, ' ') + "N")));    // the 10th character
    EXPECT_FALSE(skipsSoundDetection(rawTail(std::string(10, ' ') + "N")));   // the 11th
    EXPECT_FALSE(skipsSoundDetection(rawTail(std::string(30, ' ') + "n")));
}

TEST(OptionCheck, TheClosingCarriageReturnEndsAShortTail) {
    // Length 2, two spaces: the scan meets the CR and stops there, although a
    // stale N lies behind it in the buffer.
    vexil::CommandTail tail = rawTail("  ");
    // Index 3 is within the ten characters the scan may read, so only the carriage return at index
    // 2 keeps this N from counting.
    tail.text[3] = 'N';
    EXPECT_FALSE(skipsSoundDetection(tail));
}

TEST(CommandTail, WordsGetOneSpaceEachAndTheTailIsCutAt126) {
    const auto tail = makeCommandTail({"N", "foo"});
    EXPECT_EQ(tail.length, 6);
    EXPECT_EQ(std::string(tail.text.begin(), tail.text.begin() + 7), " N foo\r");

    const auto empty = makeCommandTail({});
    EXPECT_EQ(empty.length, 0);
    EXPECT_EQ(empty.text[0], 0x0D);

    // One space and 125 of the 200 letters make 126; the carriage return follows at index 126.
    const auto longTail = makeCommandTail({std::string(200, 'a'), "b"});
    EXPECT_EQ(longTail.length, 126);
    EXPECT_EQ(longTail.text[0], ' ');
    EXPECT_EQ(longTail.text[125], 'a');
    EXPECT_EQ(longTail.text[126], 0x0D);

    // These words ask for 10,000 characters, yet the scan still finds the first n at index 1.
    std::vector<std::string> many(5000, "n");
    const auto manyWords = makeCommandTail(many);
    EXPECT_EQ(manyWords.length, 126);
    EXPECT_EQ(manyWords.text[126], 0x0D);
    EXPECT_TRUE(skipsSoundDetection(manyWords));
}

}  // namespace
