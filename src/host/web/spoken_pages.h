#pragma once
// The intro's pages as a screen reader should say them: each typed line with
// its runs of spaces made one, the "." that the font draws as a star said as
// the word, and a character the font cannot draw (it types a blank cell) left
// out, as the screen shows it. Lines are joined by newlines.
#include <array>
#include <cstddef>
#include <string>

#include "text/font.h"
#include "text/text_stream.h"

namespace vexil::web {

inline std::string spokenLine(std::string line) {
    std::string out;
    bool space = false;
    for (char c : line) {
        if (c == ' ') {
            space = !out.empty();
            continue;
        }
        if (space) out.push_back(' ');
        space = false;
        out.push_back(c);
    }
    return out;
}

// Every page of a looping text, in the order it is typed.
template <std::size_t Pages>
std::array<std::string, Pages> spokenPages(TextStream text) {
    std::array<std::string, Pages> pages{};
    std::size_t page = 0;
    std::string line;
    auto endLine = [&] {
        const std::string said = spokenLine(line);
        if (!said.empty()) pages[page] += (pages[page].empty() ? "" : "\n") + said;
        line.clear();
    };
    for (const std::uint8_t b : text) {
        if (b == TextControl::kEndOfText || page == Pages) break;
        if (b == TextControl::kNewline) {
            endLine();
        } else if (b == TextControl::kEndOfPage) {
            endLine();
            ++page;
        } else if (b == '.') {
            line += " star ";
        } else if (Charset::position(b) == Font::kBlankCell) {
            line += ' ';
        } else {
            line += static_cast<char>(b);
        }
    }
    return pages;
}

}  // namespace vexil::web
