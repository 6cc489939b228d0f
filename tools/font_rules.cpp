/*
 * Reads glyph grids from text and checks them against the placement table and the drawing rules,
 * collecting faults as "file:line: text" instead of stopping at the first broken rule. readGrid
 * fills the pixels and remembers which file line each row came from; checkGlyph then hands the
 * grid to a Checker, which measures the ink's box and runs its rules in a fixed order. The layout
 * rule goes first, and a fault there ends the check, because the later rules build on a correct
 * layout. A caller should check only a grid that was read without faults, since a failed read
 * leaves it blank.
 */
#include "font_rules.h"

#include <algorithm>
#include <string>

#include "text/glyph_placement.h"

namespace vexil::fontrules {

// In cell order, so an entry's index is also its index in kGlyphPlacement: the letters take 0..25,
// "1" is 26, "0" is 35 and "star" is 36. Moving a name would check its grid against another
// glyph's placement.
const std::array<const char*, Font::kCells> kGlyphFiles = {
    "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t",
    "u", "v", "w", "x", "y", "z", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "star", "space", "blank"};

namespace {

constexpr int kRows = Font::kCellHeight;
constexpr int kColumns = Font::kCellWidth;
// Both rows are inclusive, so a letter or digit is 14 rows high.
constexpr int kCapTop = 1;
constexpr int kCapBottom = 14;
constexpr int kGapColumn = 13;

// Returns -1 for a character that is not allowed, since 0 already means transparent.
int pixelValue(char ch) {
    if (ch == '.') return 0;
    if (ch >= '2' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    return -1;
}

bool isBall(int v) { return v >= 2 && v <= 7; }
// Counts 8 as a stroke although ball() refuses it in letters and digits. A stray 8 therefore still
// walls off a counter and adds to the weight, and does not bring on misleading extra faults there.
bool isStroke(int v) { return v >= 8; }

// The ball sprite's value at cell pixel (r, c), or 0 outside it.
int spriteAt(const GlyphPlacement& p, int r, int c) {
    // Offsets from the ball's top left corner: for a ball at row 8, column 6, cell pixel (10, 9)
    // reads sprite pixel (2, 3).
    const int i = r - p.ballRow;
    const int j = c - p.ballColumn;
    // A negative ballColumn means no ball and has to be tested separately, because subtracting it
    // could still give a j from 0 to 4.
    if (p.ballColumn < 0 || i < 0 || i > 4 || j < 0 || j > 4) return 0;
    return kBallSprite[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
}

// Tests a plain rectangle, its four sides included. With no growth it is the sprite's 5 by 5 box,
// so its transparent corners lie inside as well.
bool inGrownBall(const GlyphPlacement& p, int r, int c) {
    return p.ballColumn >= 0 && r >= p.ballRow && r <= p.ballRow + 4 + p.ballGrowBelow && c >= p.ballColumn &&
           c <= p.ballColumn + 4 + p.ballGrowRight;
}

// Serves one check of one grid. It keeps a reference to the grid, which must outlive it, and run()
// adds to faults_ without clearing it, so a second run would list everything twice.
class Checker {
public:
    // Measures the ink's box once for the rules that follow. The cell number indexes the placement
    // table unchecked, so it must be a valid cell.
    Checker(int cell, const Grid& grid)
        : cell_(cell), g_(grid), p_(kGlyphPlacement[static_cast<std::size_t>(cell)]) {
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                if (g_.at(r, c) == 0) continue;
                left_ = std::min(left_, c);
                right_ = std::max(right_, c);
                top_ = std::min(top_, r);
                bottom_ = std::max(bottom_, r);
            }
        }
    }

    // Returns the faults in the order they were found, and an empty list for a glyph that keeps
    // the rules.
    std::vector<std::string> run() {
        layout();
        // A cell meant to be blank has no strokes to judge. After a layout fault the other rules
        // would mostly repeat the same mistake in other words.
        if (p_.inkLeft < 0 || !faults_.empty()) return faults_;
        // The star has greys and rows of its own, so the rules for letters are not run on it.
        if (cell_ == kStarCell) {
            star();
            return faults_;
        }
        capHeight();
        ball();
        counters();
        weight();
        ramp();
        return faults_;
    }

private:
    // Takes a grid row and reports the file line it was read from, which differs when comments or
    // empty lines come before it. The clamp is for a blank grid that should hold ink: its top_ is
    // still 99, and the fault then points to the last row.
    void fail(int row, const std::string& what) {
        faults_.push_back(g_.file + ":" + std::to_string(g_.lines[static_cast<std::size_t>(std::clamp(row, 0, kRows - 1))]) +
                          ": " + what);
    }

    // The strip's layout: blank cells, row 0 and column 13 blank, the ink
    // across the columns the placement table gives the glyph.
    void layout() {
        if (p_.inkLeft < 0) {
            if (right_ >= 0) fail(top_, "this cell stays blank");
            return;
        }
        for (int c = 0; c < kColumns; ++c) {
            // Returns after one fault, as a misplaced row would otherwise be reported for each of
            // its pixels.
            if (g_.at(0, c) != 0) return fail(0, "row 0 stays blank: it is the gap between lines");
        }
        // The u alone reaches into the gap with the flick of its foot.
        for (int r = 0; r < kRows && p_.inkRight < kGapColumn; ++r) {
            if (g_.at(r, kGapColumn) != 0) return fail(r, "column 13 stays blank: it is the gap to the next glyph");
        }
        // Compares columns only; the rows are left to star() and capHeight(). A blank grid fails
        // here too, with a span of 99..-1.
        if (left_ != p_.inkLeft || right_ != p_.inkRight) {
            fail(top_, "ink spans columns " + std::to_string(left_) + ".." + std::to_string(right_) +
                          ", the placement table wants " + std::to_string(p_.inkLeft) + ".." +
                          std::to_string(p_.inkRight));
        }
    }

    void star() {
        if (top_ != p_.inkTop || bottom_ != p_.inkBottom) {
            fail(top_, "the star spans rows " + std::to_string(top_) + ".." + std::to_string(bottom_) +
                          ", the placement table wants " + std::to_string(p_.inkTop) + ".." +
                          std::to_string(p_.inkBottom));
        }
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                const int v = g_.at(r, c);
                // Zero is background and passes. Each wrong pixel gets its own fault, so all of
                // them can be mended in one go.
                if (v != 0 && (v < 8 || v > 13)) {
                    fail(r, "the star is drawn in greys 8..13 only, not " + std::to_string(v) + " (column " +
                                std::to_string(c) + ")");
                }
            }
        }
    }

    // Every letter and digit stands from row 1 to row 14, so a line of text
    // has one top and one baseline.
    void capHeight() {
        // Top and foot are tested separately, so a glyph shifted down by one row, spanning 2 to
        // 14, gets just the fault for its top.
        if (top_ != kCapTop) {
            fail(top_, "the glyph's top is row " + std::to_string(top_) +
                          "; letters and digits stand from row 1 to row 14 (the cap height)");
        }
        if (bottom_ != kCapBottom) {
            fail(bottom_, "the glyph's foot is row " + std::to_string(bottom_) +
                             "; letters and digits stand from row 1 to row 14 (the cap height)");
        }
    }

    // The ball sprite whole at its place (cut only by column 13 and the
    // bottom edge, and on the 8 covered by strokes), and its colours nowhere
    // else.
    void ball() {
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                const int v = g_.at(r, c);
                // Column 13 asks for no sprite pixel, so a ball reaching it may be cut there. The
                // bottom edge needs no such test, because the loop ends with the grid.
                const int s = c < kGapColumn ? spriteAt(p_, r, c) : 0;
                // Where the sprite has a pixel the grid must hold the same value; just a glyph
                // with ballBehindStrokes may have a stroke of 9 or more there instead.
                if (s != 0 && v != s && !(p_.ballBehindStrokes && v >= 9)) {
                    fail(r, "column " + std::to_string(c) + " holds " + std::to_string(v) + ", the ball sprite needs " +
                                std::to_string(s) + " (its place is column " + std::to_string(p_.ballColumn) +
                                ", row " + std::to_string(p_.ballRow) + ")");
                } else if (isBall(v) && s == 0 && !inGrownBall(p_, r, c)) {
                    fail(r, "ball colour " + std::to_string(v) + " at column " + std::to_string(c) +
                                " lies outside the ball");
                } else if (v == 8 || v == 1) {
                    fail(r, "grey " + std::to_string(v) + " at column " + std::to_string(c) +
                                ": strokes are shaded 9..15");
                }
            }
        }
    }

    // A counter (a hole the strokes enclose, the ball counted as hole) stays
    // at least half open, so the ball never fills the O's or the A's eye.
    void counters() {
        // Holds the number of the region each pixel was assigned to, with 0 for not yet visited,
        // so every connected area is walked once.
        std::array<std::array<int, kColumns>, kRows> region{};
        int next = 0;
        for (int r0 = 0; r0 < kRows; ++r0) {
            for (int c0 = 0; c0 < kColumns; ++c0) {
                if (isStroke(g_.at(r0, c0)) || region[static_cast<std::size_t>(r0)][static_cast<std::size_t>(c0)] != 0) continue;
                ++next;
                // A flood fill with its own stack, spreading in four directions. Diagonal steps
                // are left out, so strokes that touch only at their corners still close a counter.
                std::vector<std::pair<int, int>> todo{{r0, c0}};
                // Marked when queued and not when taken out; otherwise a pixel with two visited
                // neighbours would be queued and counted twice.
                region[static_cast<std::size_t>(r0)][static_cast<std::size_t>(c0)] = next;
                bool enclosed = true;
                int size = 0, ballPixels = 0, top = r0;
                while (!todo.empty()) {
                    const auto [r, c] = todo.back();
                    todo.pop_back();
                    ++size;
                    if (isBall(g_.at(r, c))) ++ballPixels;
                    top = std::min(top, r);
                    // An area that reaches the grid's border is open background and not a counter,
                    // so the ball may fill any share of it.
                    if (r == 0 || c == 0 || r == kRows - 1 || c == kColumns - 1) enclosed = false;
                    const std::array<std::pair<int, int>, 4> steps = {{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}};
                    for (const auto& [dr, dc] : steps) {
                        const int rr = r + dr, cc = c + dc;
                        if (rr < 0 || rr >= kRows || cc < 0 || cc >= kColumns) continue;
                        int& mark = region[static_cast<std::size_t>(rr)][static_cast<std::size_t>(cc)];
                        // Strokes are the walls. Ball pixels are passed through, which is how the
                        // ball comes to count as part of the hole.
                        if (mark != 0 || isStroke(g_.at(rr, cc))) continue;
                        mark = next;
                        todo.emplace_back(rr, cc);
                    }
                }
                // Doubling avoids a division that would round. In a counter of 20 pixels a ball
                // covering 10 passes, since 20 > 20 is false, and one covering 11 fails.
                if (enclosed && ballPixels * 2 > size) {
                    fail(top, "the ball fills " + std::to_string(ballPixels) + " of the " + std::to_string(size) +
                                  " pixels of the counter that starts here; a counter stays at least half open");
                }
            }
        }
    }

    // Even weight across the set.
    void weight() {
        // Only strokes are weighed, so a ball that is larger or partly covered does not by itself
        // make a letter too heavy.
        const int ink = strokePixels(g_);
        // m and w need more strokes than the rest and get a higher upper limit, but the lower
        // limit is the same for all.
        const bool wide = cell_ == Charset::position('m') || cell_ == Charset::position('w');
        const int most = wide ? kWideInkMost : kInkMost;
        if (ink < kInkLeast || ink > most) {
            fail(p_.inkTop, std::to_string(ink) + " stroke pixels; a letter or digit carries " +
                                std::to_string(kInkLeast) + ".." + std::to_string(most) +
                                " so that none looks lighter or bolder than the rest");
        }
    }

    // The metal ramp: every grey 9..13 across the strokes, a few
    // highlights 14/15 inside thick parts, and no dark pixel standing alone
    // (a hairline that carries the letter is 11 or brighter).
    void ramp() {
        // Indexed by the pixel value itself; 15 is the largest a grid can hold, hence 16 entries.
        std::array<int, 16> count{};
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                const int v = g_.at(r, c);
                if (!isStroke(v)) continue;
                ++count[static_cast<std::size_t>(v)];
                // All four direct neighbours must be strokes, so a highlight touching the ball is
                // refused as well. On the bottom row or in column 0 this asks for a pixel just
                // outside the grid, so Grid::at has to accept such coordinates.
                if (v >= 14 && (!isStroke(g_.at(r - 1, c)) || !isStroke(g_.at(r + 1, c)) ||
                                !isStroke(g_.at(r, c - 1)) || !isStroke(g_.at(r, c + 1)))) {
                    fail(r, "highlight " + std::to_string(v) + " at column " + std::to_string(c) +
                                " lies on a stroke's edge; highlights belong inside thick strokes");
                }
                if (v <= 10) {
                    bool brighter = false;
                    for (int dr = -1; dr <= 1; ++dr) {
                        // Looks at all nine pixels around and including this one. The pixel itself
                        // is 10 or less and cannot satisfy the test, nor can a ball colour, so
                        // only a real stroke of 11 or more counts, diagonals included.
                        for (int dc = -1; dc <= 1; ++dc) brighter = brighter || g_.at(r + dr, c + dc) >= 11;
                    }
                    if (!brighter) {
                        fail(r, "grey " + std::to_string(v) + " at column " + std::to_string(c) +
                                    " has no brighter neighbour: a dark edge needs a bright core, and a hairline "
                                    "is drawn at 11 or brighter");
                    }
                }
            }
        }
        // Each grey is judged by itself: a glyph with a single pixel of grey 12 gets a fault for
        // 12 even if the other four are plentiful.
        for (int v = 9; v <= 13; ++v) {
            if (count[static_cast<std::size_t>(v)] < 2) {
                fail(p_.inkTop, "grey " + std::to_string(v) + " is used " + std::to_string(count[static_cast<std::size_t>(v)]) +
                                    " times; the strokes are shaded through the whole ramp 9..13 (2 or more each)");
            }
        }
        // Both highlight values share one limit, so three pixels of 14 and none of 15 is enough.
        const int highlights = count[14] + count[15];
        if (highlights < 1 || highlights > 12) {
            fail(p_.inkTop, std::to_string(highlights) + " highlight pixels (14/15); a glyph has a few, 1 to 12");
        }
    }

    int cell_;
    // Not a copy: the grid passed to the constructor has to stay alive and unchanged until run()
    // has returned.
    const Grid& g_;
    const GlyphPlacement& p_;
    // The box of the grid's ink; right_ < 0 for a blank grid.
    int left_ = 99, right_ = -1, top_ = 99, bottom_ = -1;
    std::vector<std::string> faults_;
};

}  // namespace

// Adds its faults to the caller's list, so one list can gather those of many files. It stops at
// the first fault in a grid, because one wrong row tends to upset those after it.
Grid readGrid(std::istream& in, const std::string& file, std::vector<std::string>& faults) {
    Grid grid;
    grid.file = file;
    int row = 0;
    int lineNumber = 0;
    // The list may already hold faults from other grids, so success here is judged by whether it
    // has grown and not by whether it is empty.
    const std::size_t before = faults.size();
    for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        if (line.empty() || line[0] == '#') continue;
        const std::string where = file + ":" + std::to_string(lineNumber) + ": ";
        // Has to come before the pixels are stored: with 15 rows read, row is one past the last
        // valid index.
        if (row == kRows) {
            faults.push_back(where + "more than 15 grid rows");
            break;
        }
        if (line.size() != static_cast<std::size_t>(kColumns)) {
            faults.push_back(where + "a grid row is 14 characters, this one " + std::to_string(line.size()));
            break;
        }
        for (int c = 0; c < kColumns; ++c) {
            const char ch = line[static_cast<std::size_t>(c)];
            const int v = pixelValue(ch);
            if (v < 0) {
                faults.push_back(where + "'" + std::string(1, ch) + "' is not '.' or 2..f");
                // Leaves only the loop over the columns; the size test after that loop is what
                // ends the reading.
                break;
            }
            grid.pixels[static_cast<std::size_t>(row)][static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(v);
        }
        if (faults.size() != before) break;
        grid.lines[static_cast<std::size_t>(row)] = lineNumber;
        ++row;
    }
    // Skipped when a fault is already noted, as the reading then stopped early and the row count
    // would be a false second complaint.
    if (faults.size() == before && row != kRows) {
        faults.push_back(file + ":" + std::to_string(lineNumber) + ": " + std::to_string(row) + " grid rows, not 15");
    }
    // Clears what was read so far, so half a glyph cannot be mistaken for a drawn one.
    if (faults.size() != before) grid.pixels = {};
    return grid;
}

// The Checker lives just for this call, and the faults are handed back by value, so nothing
// returned refers to the grid.
std::vector<std::string> checkGlyph(int cell, const Grid& grid) { return Checker(cell, grid).run(); }

// Counts every pixel of 8 or more, the same measure weight() holds against its limits, so a number
// printed from here can be compared with them directly.
int strokePixels(const Grid& grid) {
    int n = 0;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) n += isStroke(grid.at(r, c)) ? 1 : 0;
    }
    return n;
}

}  // namespace vexil::fontrules
