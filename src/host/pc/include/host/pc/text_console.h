#pragma once
// The 80 x 25 text screen of mode 03h, as DOS's string output writes to it:
// CR returns to column 0, LF moves down a row (scrolling at the bottom), and
// the cursor wraps after column 79.
#include <array>
#include <cstdint>
#include <string>

namespace vexil::host {

class TextConsole {
public:
    static constexpr int kColumns = 80;
    static constexpr int kRows = 25;

    TextConsole() { clear(); }

    void clear();
    void write(std::uint8_t byte);
    // Writes every byte before the first '$'; returns how many that was.
    std::size_t writeUntilDollar(const char* text);

    int cursorRow() const { return row_; }
    int cursorColumn() const { return column_; }
    char at(int row, int column) const { return cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)]; }

    // The rows from the top down to the last one holding anything but spaces,
    // trailing spaces removed, each ended by a newline.
    std::string screenText() const;

private:
    void lineFeed();

    std::array<std::array<char, kColumns>, kRows> cells_{};
    int row_ = 0;
    int column_ = 0;
};

}  // namespace vexil::host
