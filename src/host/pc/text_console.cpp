/*
 * Keeps a grid of characters and a cursor, fed one byte at a time: CR and LF move the cursor, and
 * other bytes are stored and advance it. The cursor is back inside the grid after each write,
 * which lets the next one index the cells without a test.
 */
#include "host/pc/text_console.h"

#include <algorithm>

namespace vexil::host {

void TextConsole::clear() {
    for (auto& line : cells_) line.fill(' ');
    row_ = 0;
    column_ = 0;
}

void TextConsole::lineFeed() {
    if (row_ + 1 < kRows) {
        ++row_;
        return;
    }
    // The top row moves to the end and is blanked there; row_ stays on the last row.
    std::rotate(cells_.begin(), cells_.begin() + 1, cells_.end());
    cells_.back().fill(' ');
}

void TextConsole::write(std::uint8_t byte) {
    switch (byte) {
        case '\r':
            column_ = 0;
            return;
        case '\n':
            lineFeed();
            return;
        default:
            cells_[static_cast<std::size_t>(row_)][static_cast<std::size_t>(column_)] = static_cast<char>(byte);
            // The wrap comes as soon as column 79 is filled, so a CR LF after exactly 80
            // characters leaves an empty row.
            if (++column_ == kColumns) {
                column_ = 0;
                lineFeed();
            }
    }
}

std::size_t TextConsole::writeUntilDollar(const char* text) {
    std::size_t n = 0;
    // Only '$' ends the loop, as a zero byte is written like any other, so the text must contain
    // one.
    for (; text[n] != '$'; ++n) write(static_cast<std::uint8_t>(text[n]));
    return n;
}

std::string TextConsole::screenText() const {
    int last = kRows - 1;
    auto blank = [](const std::array<char, kColumns>& line) {
        return std::all_of(line.begin(), line.end(), [](char c) { return c == ' '; });
    };
    while (last >= 0 && blank(cells_[static_cast<std::size_t>(last)])) --last;
    std::string out;
    for (int r = 0; r <= last; ++r) {
        const auto& line = cells_[static_cast<std::size_t>(r)];
        std::size_t end = kColumns;
        while (end > 0 && line[end - 1] == ' ') --end;
        out.append(line.data(), end);
        out.push_back('\n');
    }
    return out;
}

}  // namespace vexil::host
