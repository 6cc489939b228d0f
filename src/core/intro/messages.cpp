/*
 * Assembles the two console texts while compiling, so that the arrays are finished constants. Each
 * build function chains appends on a MessageBuilder, compares the count with the size declared in
 * the header and hands back the bare bytes, '$' last.
 */
#include "intro/messages.h"

#include <string_view>

#include "intro/board_settings.h"

namespace vexil {

namespace {

template <std::size_t N>
struct MessageBuilder {
    std::array<char, N> bytes{};
    std::size_t size = 0;

    // A text that is too long fails here: constant evaluation rejects a write past bytes[N - 1],
    // so compilation stops.
    constexpr MessageBuilder& text(std::string_view s) {
        for (char c : s) bytes[size++] = c;
        return *this;
    }
    constexpr MessageBuilder& repeat(char c, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) bytes[size++] = c;
        return *this;
    }
};

constexpr std::array<char, kNoCardMessageBytes> buildNoCardMessage() {
    MessageBuilder<kNoCardMessageBytes> m;
    m.text("Oeps, no adlib compatible sound card found, or you have a Gravis Ultrasound.")
        .text("\n\r")
        .text("If you still want to see this intro, type: VEXIL N   to scip sounddetection. ")
        .text("\n\r\r")
        .text("$");
    // Catches a text that came out too short, since reaching a throw during constant evaluation is
    // a compile error.
    if (m.size != kNoCardMessageBytes) throw "NoCardMessage has the wrong length";
    return m.bytes;
}

// The layout rests on the console's 80-column wrap: every row is exactly 80
// characters, and the spaces after row 2 leave the cursor at row 18, column 40.
constexpr std::array<char, kFarewellMessageBytes> buildFarewellMessage() {
    MessageBuilder<kFarewellMessageBytes> m;
    // The eight CRs only return the cursor to column 0, so the next row starts there and
    // overwrites the space.
    m.text(" ").repeat('\r', 8);
    m.text("Call Quenmordale BBS ").text(kBoardTelephone).repeat(' ', 46);
    m.text("Sysop:Drimsa").repeat(' ', 68);
    m.text("Coded by: Vesko Corvane").repeat(' ', 57);
    m.repeat(' ', 15 * 80 + 40);
    m.text("$");
    if (m.size != kFarewellMessageBytes) throw "FarewellMessage has the wrong length";
    return m.bytes;
}

}  // namespace

constexpr std::array<char, kNoCardMessageBytes> NoCardMessage = buildNoCardMessage();
constexpr std::array<char, kFarewellMessageBytes> FarewellMessage = buildFarewellMessage();

}  // namespace vexil
