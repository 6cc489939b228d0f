/*
 * Builds at compile time the two byte streams that IntroSequence hands to the typewriter, one for
 * the running phase and one for the end screen. Text goes line by line into an oversized
 * StreamBuilder, whose final size is checked against a fixed number; a copy of exactly that many
 * bytes then becomes the public array. The board's telephone setting is rearranged on the way to
 * fit a page line.
 */
#pragma once
// The ten advertising pages and the credits of the end screen, as TextStreams:
// every line opens with a newline (0), a page ends with 1, the text with 255.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "intro/board_settings.h"
#include "text/text_stream.h"

namespace vexil {

namespace text_building {

// A stream under construction; the capacity only needs to hold the longest text.
struct StreamBuilder {
    // An append past byte 1023 stops compilation, since constant evaluation rejects the index; the
    // longer text takes 830.
    std::array<std::uint8_t, 1024> bytes{};
    std::size_t size = 0;

    // An empty string still adds one byte, the newline. Only lower-case letters, digits, '.'
    // (drawn as a star) and space have a cell in Charset; a capital would land on the blank cell.
    constexpr StreamBuilder& line(std::string_view typed) {
        bytes[size++] = TextControl::kNewline;
        for (char c : typed) bytes[size++] = static_cast<std::uint8_t>(c);
        return *this;
    }
    constexpr StreamBuilder& endOfPage() {
        bytes[size++] = TextControl::kEndOfPage;
        return *this;
    }
    constexpr StreamBuilder& endOfText() {
        bytes[size++] = TextControl::kEndOfText;
        return *this;
    }
};

// N has to equal built.size: a smaller N would cut off the closing 255, a larger one would append
// zeros, which are newline codes.
template <std::size_t N>
constexpr std::array<std::uint8_t, N> exactly(const StreamBuilder& built) {
    std::array<std::uint8_t, N> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = built.bytes[i];
    return out;
}

constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The board's number on page 1: "    AAA EEE NNNN     ", taken digit for digit
// from the telephone setting [AAA]EEE-NNNN.
constexpr std::array<char, 21> telephoneLine(std::string_view number) {
    std::array<char, 21> line{};
    for (char& c : line) c = ' ';
    // The source indices skip '[' at 0, ']' at 4 and '-' at 8, and the targets leave columns 7 and
    // 11 blank. [031]555-0147 thus puts 031 in columns 4 to 6, 555 in 8 to 10 and 0147 in 12 to
    // 15.
    constexpr std::array<std::size_t, 10> from = {1, 2, 3, 5, 6, 7, 9, 10, 11, 12};
    constexpr std::array<std::size_t, 10> to = {4, 5, 6, 8, 9, 10, 12, 13, 14, 15};
    for (std::size_t i = 0; i < from.size(); ++i) line[to[i]] = number[from[i]];
    return line;
}

inline constexpr std::array<char, 21> kTelephoneLine = telephoneLine(kBoardTelephone);
// Brackets, hyphen and length are asserted beside the setting itself; this covers the ten
// positions that telephoneLine copies.
static_assert(isDigit(kBoardTelephone[1]) && isDigit(kBoardTelephone[2]) && isDigit(kBoardTelephone[3]) &&
                  isDigit(kBoardTelephone[5]) && isDigit(kBoardTelephone[6]) && isDigit(kBoardTelephone[7]) &&
                  isDigit(kBoardTelephone[9]) && isDigit(kBoardTelephone[10]) &&
                  isDigit(kBoardTelephone[11]) && isDigit(kBoardTelephone[12]),
              "the board's telephone number must be [AAA]EEE-NNNN in digits");

constexpr StreamBuilder buildIntroPages() {
    StreamBuilder s;
    // 1: the board
    s.line("    .quenmordale.    ")
        .line(std::string_view(kTelephoneLine.data(), kTelephoneLine.size()))
        .line("    24 hrs a day     ")
        .line("    7 days a week    ")
        .line("")
        .endOfPage();
    // 2
    s.line("").line("        .whq.        ").line("                     ").line("     .tovarelli.     ").line("").endOfPage();
    // 3
    s.line(" .message networks.  ").line("       .and.         ").line("      .files.        ").line("  from  .england.    ")
        .endOfPage();
    // 4
    s.line("     .thousands.     ").line("         o.f         ").line("   .files online.    ").line("                     ")
        .endOfPage();
    // 5
    s.line("").line("       .dozens.      ").line("         .of.        ").line("    .online games.   ").line("").endOfPage();
    // 6
    s.line("").line("  this little intro  ").line("     was coded by    ").line("   .vesko corvane.   ").line("").endOfPage();
    // 7
    s.line("        .for.        ")
        .line("       .drimsa.      ")
        .line("")
        .line("        .the.        ")
        .line("     .s.y.s.o.p.     ")
        .line("")
        .endOfPage();
    // 8
    s.line("     greets go to    ")
        .line("    brenquisthaval   ")
        .line("      varnelisk      ")
        .line("       qivra         ")
        .line("                     ")
        .line("")
        .endOfPage();
    // 9: the "?" is not in the Charset and types as a blank cell
    s.line("").line("whatcha waiting for?").line("                    ").line("     call this bbs  ").line("").endOfPage();
    // 10
    s.line(" smack .esc. to quit").line("                    ").line("                    ").line("                    ")
        .endOfPage();
    // Follows the last page's own end code, so the stream closes with 1, 255.
    s.endOfText();
    return s;
}

// The 26-character line runs past x = 308; its last four spaces wrap onto
// the row below, which therefore stays empty.
constexpr StreamBuilder buildEndScreenText() {
    StreamBuilder s;
    s.line("")
        .line("")
        .line("  code   . corvane  ")
        .line("  dzign  . corvane  ")
        .line("  hsc    . ripped   ")
        .line("")
        .line("     this is a")
        .line("corvane productions       ")
        .line("     production     ")
        .line("")
        .endOfText();
    return s;
}

inline constexpr StreamBuilder kBuiltIntroPages = buildIntroPages();
inline constexpr StreamBuilder kBuiltEndScreenText = buildEndScreenText();
static_assert(kBuiltIntroPages.size == 830);
// Ten newlines, 120 characters and the closing 255 make 131. An edit that changes the length has
// to be carried into this number and into the array size below.
static_assert(kBuiltEndScreenText.size == 131);

}  // namespace text_building

inline constexpr std::array<std::uint8_t, 830> IntroPages = text_building::exactly<830>(text_building::kBuiltIntroPages);
inline constexpr std::array<std::uint8_t, 131> EndScreenText =
    text_building::exactly<131>(text_building::kBuiltEndScreenText);

}  // namespace vexil
