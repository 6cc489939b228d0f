// Turns the glyph grids of data/font/ into the Font strip, as a C++ source
// that defines FontStrip, after checking every rule the artwork must keep.
//
//   font_build GRID_DIR OUTPUT.cpp
//
// A grid file holds one glyph: 15 lines of 14 characters, '.' for a
// transparent pixel and a hex digit 2..f for a value; lines that start with
// '#' and empty lines are comments. A grid that is missing, malformed or
// breaks a rule gets one line on stderr, and the tool exits 2.
#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "text/font.h"
#include "text/glyph_placement.h"

namespace {

using namespace vexil;

using Glyph = std::array<std::array<std::uint8_t, Font::kCellWidth>, Font::kCellHeight>;

// File names in Charset order.
const std::array<const char*, Font::kCells> kGlyphFiles = {
    "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t",
    "u", "v", "w", "x", "y", "z", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "star", "space", "blank"};

// A type of its own lets main catch faults in the artwork glyph by glyph, while any other
// exception still ends the tool.
struct BadGlyph : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Gives -1 for every character outside the grid alphabet, which includes '0', '1' and capital
// letters. For example 'a' gives 10 and 'f' gives 15.
int pixelValue(char ch) {
    if (ch == '.') return 0;
    if (ch >= '2' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    return -1;
}

// Stops at the first fault and throws it with the file's path, and the line where there is one. A
// glyph that is returned has all its rows filled.
Glyph readGlyph(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw BadGlyph(path + ": cannot open");
    Glyph glyph{};
    int row = 0;
    int lineNumber = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        // Skipped lines still count in lineNumber, so messages match what an editor shows. A line
        // ending in CRLF keeps its '\r' and is refused below as too long.
        if (line.empty() || line[0] == '#') continue;
        const std::string where = path + ":" + std::to_string(lineNumber);
        // Tested before row is used as an index: after the last valid row it equals kCellHeight,
        // and one more grid line would write past the array.
        if (row == Font::kCellHeight) throw BadGlyph(where + ": more than 15 grid rows");
        if (line.size() != Font::kCellWidth) throw BadGlyph(where + ": a grid row must be 14 characters");
        for (int c = 0; c < Font::kCellWidth; ++c) {
            const int v = pixelValue(line[static_cast<std::size_t>(c)]);
            if (v < 0) throw BadGlyph(where + ": '" + line[static_cast<std::size_t>(c)] + "' is not '.' or 2..f");
            glyph[static_cast<std::size_t>(row)][static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(v);
        }
        ++row;
    }
    // Catches a file that ends early, such as one with 14 rows, whose last row would otherwise
    // silently stay transparent.
    if (row != Font::kCellHeight) throw BadGlyph(path + ": " + std::to_string(row) + " grid rows, not 15");
    return glyph;
}

bool isBallColour(int v) { return v >= 2 && v <= 7; }

// The ball sprite's value at cell pixel (r, c), or 0 outside it.
int spriteAt(const GlyphPlacement& p, int r, int c) {
    // Turns cell coordinates into sprite coordinates. With a ball at row 9, column 7, cell pixel
    // (11, 8) is sprite pixel (2, 1).
    const int i = r - p.ballRow;
    const int j = c - p.ballColumn;
    // The test on ballColumn is needed by itself: with -1 for "no ball", column 2 would give j =
    // 3, which looks like a valid sprite column.
    if (p.ballColumn < 0 || i < 0 || i > 4 || j < 0 || j > 4) return 0;
    return kBallSprite[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
}

// The sprite's 5 by 5 box, stretched right and down by the growth in the table. With ballRow 9 and
// ballGrowBelow 1 it covers rows 9 to 14.
bool inGrownBall(const GlyphPlacement& p, int r, int c) {
    return p.ballColumn >= 0 && r >= p.ballRow && r <= p.ballRow + 4 + p.ballGrowBelow && c >= p.ballColumn &&
           c <= p.ballColumn + 4 + p.ballGrowRight;
}

// Throws at the first broken rule, going row by row, so a glyph with several faults shows one per
// run. The pixel rules come first, then the ink box and the highlight count, which need the
// finished scan.
void checkGlyph(int cell, const Glyph& g, const std::string& name) {
    const GlyphPlacement& p = kGlyphPlacement[static_cast<std::size_t>(cell)];
    const bool star = cell == kStarCell;
    const bool grown = p.ballGrowRight > 0 || p.ballGrowBelow > 0;
    // Does not return, so the code after a call to it can rely on the rule having held.
    auto fail = [&](int r, int c, const std::string& what) {
        throw BadGlyph(name + ": row " + std::to_string(r) + ", column " + std::to_string(c) + ": " + what);
    };
    // 99 and -1 lie outside any cell, so the first inked pixel replaces all four. If right is
    // still -1 after the scan, the grid is blank.
    int left = 99, right = -1, top = 99, bottom = -1, highlights = 0;
    for (int r = 0; r < Font::kCellHeight; ++r) {
        for (int c = 0; c < Font::kCellWidth; ++c) {
            const int v = g[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
            // Column 13 is left out, so a ball that reaches that far is cut there and needs no
            // sprite pixel in it.
            const int s = r <= 14 && c <= 12 ? spriteAt(p, r, c) : 0;
            // Comes before the skip of transparent pixels, so that a hole in the ball is noticed.
            // Sprite pixels of value 0 demand nothing, and with ballBehindStrokes a stroke of 9 or
            // more may cover the ball.
            if (s != 0 && v != s && !(p.ballBehindStrokes && v >= 9)) {
                fail(r, c, "the ball sprite needs " + std::to_string(s) + " here");
            }
            if (v == 0) continue;
            left = std::min(left, c);
            right = std::max(right, c);
            top = std::min(top, r);
            bottom = std::max(bottom, r);
            if (star) {
                if (v < 8 || v > 13) fail(r, c, "the star is drawn in greys 8..13 only");
                // The star leaves here, so the rules for balls, strokes and highlights do not
                // apply to it and grey 8 is open to it alone.
                continue;
            }
            if (isBallColour(v)) {
                // Outside the sprite's own pixels a ball colour passes only in a cell whose table
                // entry grows the ball, and only within the grown box.
                if (s == 0 && !(grown && inGrownBall(p, r, c))) fail(r, c, "ball colours belong to the ball only");
                continue;
            }
            if (v < 9) fail(r, c, "strokes are shaded 9..15");
            if (v >= 14) {
                ++highlights;
                // Reads 0 beyond the cell, so a highlight on the cell's border counts as lying on
                // an edge. Any non-zero neighbour is enough, a ball pixel included.
                const auto at = [&](int rr, int cc) {
                    if (rr < 0 || rr >= Font::kCellHeight || cc < 0 || cc >= Font::kCellWidth) return 0;
                    return static_cast<int>(g[static_cast<std::size_t>(rr)][static_cast<std::size_t>(cc)]);
                };
                if (at(r - 1, c) == 0 || at(r + 1, c) == 0 || at(r, c - 1) == 0 || at(r, c + 1) == 0) {
                    fail(r, c, "a highlight 14/15 belongs inside a thick stroke, not on its edge");
                }
            }
        }
    }
    // A negative inkLeft marks a cell without ink. It returns here because the table has no box to
    // compare with.
    if (p.inkLeft < 0) {
        if (right >= 0) fail(top, left, "this cell must stay blank");
        return;
    }
    // Also refuses a blank grid where ink is wanted, since its box is still 99..-1.
    if (left != p.inkLeft || right != p.inkRight || top != p.inkTop || bottom != p.inkBottom) {
        throw BadGlyph(name + ": ink spans columns " + std::to_string(left) + ".." + std::to_string(right) +
                       " and rows " + std::to_string(top) + ".." + std::to_string(bottom) + ", the layout wants " +
                       std::to_string(p.inkLeft) + ".." + std::to_string(p.inkRight) + " and " +
                       std::to_string(p.inkTop) + ".." + std::to_string(p.inkBottom));
    }
    if (!star && p.ballColumn >= 0 && (highlights < 1 || highlights > 12)) {
        throw BadGlyph(name + ": " + std::to_string(highlights) +
                       " highlight pixels (14/15); a glyph has a few, 1 to 12");
    }
}

std::string stripSource(const std::array<std::uint8_t, Font::kStoredBytes>& strip) {
    std::ostringstream out;
    out << "// Generated by font_build from data/font/*.txt; edit the grids, not this file.\n"
           "#include \"text/font.h\"\n\nnamespace vexil {\n\n"
           "const std::array<std::uint8_t, Font::kStoredBytes> FontStrip = {\n";
    // Thirty values go on a line and a comment stands before every 600: entry 600 starts under "//
    // row 1". The last entry ends its line even when it does not complete a group of thirty.
    for (std::size_t i = 0; i < strip.size(); ++i) {
        if (i % 600 == 0) out << "    // row " << i / 600 << "\n";
        if (i % 30 == 0) out << "    ";
        out << static_cast<int>(strip[i]) << ",";
        out << ((i % 30 == 29 || i + 1 == strip.size()) ? "\n" : " ");
    }
    out << "};\n\n}  // namespace vexil\n";
    return out.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: font_build GRID_DIR OUTPUT.cpp\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::array<std::uint8_t, Font::kStoredBytes> strip{};
    int badGlyphs = 0;
    // A bad glyph is counted and the loop goes on, so one run reports each faulty grid.
    for (int k = 0; k < Font::kCells; ++k) {
        const std::string path = dir + "/" + kGlyphFiles[static_cast<std::size_t>(k)] + ".txt";
        try {
            const Glyph g = readGlyph(path);
            checkGlyph(k, g, path);
            for (int r = 0; r < Font::kCellHeight; ++r) {
                for (int c = 0; c < Font::kCellWidth; ++c) {
                    const std::size_t o = Font::stripOffset(k, r, c);
                    const std::uint8_t v = g[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
                    // An offset beyond the stored bytes is skipped, which keeps the write inside
                    // the array.
                    if (o < strip.size()) {
                        strip[o] = v;
                    }
                }
            }
        } catch (const BadGlyph& e) {
            std::fprintf(stderr, "font_build: %s\n", e.what());
            ++badGlyphs;
        }
    }
    // Leaves before anything is written, so an earlier output file stays as it was.
    if (badGlyphs > 0) return 2;
    const std::string source = stripSource(strip);
    // The text goes to a neighbour of the output first and is renamed over it, so a build does not
    // pick up a half-written source.
    const std::string temp = std::string(argv[2]) + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary);
        out << source;
        // Pushes the buffered text out, so a full disk shows here; a failed open is caught too, as
        // the stream is already in a failed state. The enclosing block closes the file before the
        // rename.
        if (!out.flush()) {
            std::fprintf(stderr, "font_build: cannot write '%s'\n", temp.c_str());
            return 2;
        }
    }
    if (std::rename(temp.c_str(), argv[2]) != 0) {
        std::fprintf(stderr, "font_build: cannot write '%s'\n", argv[2]);
        return 2;
    }
    return 0;
}
