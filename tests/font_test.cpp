// The generated font strip against the rules of its layout: value range,
// blank row 0 and column 13, the ball ornament at each glyph's place, the
// star, the blank cells and each glyph's ink bounds; and the rules the font
// generator holds each glyph grid to, against small grids that break them.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "font_rules.h"
#include "text/font.h"
#include "text/glyph_placement.h"

namespace {

using namespace vexil;

// A zero byte is transparent and 1 is never stored, so the smallest ink value is 2. The first
// wrong byte ends the test, since one shift in the strip would spoil thousands of later bytes.
TEST(Font, StripHoldsOnlyTransparentAndValuesTwoToFifteen) {
    for (std::size_t i = 0; i < FontStrip.size(); ++i) {
        const int v = FontStrip[i];
        ASSERT_TRUE(v == 0 || (v >= 2 && v <= 15)) << "strip byte " << i << " holds " << v;
    }
    // Column 0 and the columns past the last cell are blank in every row.
    for (int row = 0; row < 15; ++row) {
        for (int column = 0; column < 600; ++column) {
            const std::size_t o = static_cast<std::size_t>(600 * row + column);
            // The strip stops before the end of its fifteenth row, so the size test must come
            // before the read. Cells start at column 1 and are 14 wide: cell 38 covers columns 533
            // to 546, which is where the limit 546 comes from.
            if (o < FontStrip.size() && (column == 0 || column > 546)) {
                EXPECT_EQ(FontStrip[o], 0) << row << "," << column;
            }
        }
    }
}

// Measures the ink of each cell through Font::pixel and compares it with the cell's entry in
// kGlyphPlacement, then checks the ball ornament pixel by pixel. A change to a glyph's outline
// therefore has to be matched in the placement table.
TEST(Font, EveryCellKeepsItsLayout) {
    for (int k = 0; k < Font::kCells; ++k) {
        SCOPED_TRACE("cell " + std::to_string(k));
        const GlyphPlacement& p = kGlyphPlacement[static_cast<std::size_t>(k)];
        // The starting bounds lie outside the cell on the wrong sides, so the first ink pixel
        // replaces all four. A cell without ink leaves right at -1, which the blank-cell check
        // below relies on.
        int left = 99, right = -1, top = 99, bottom = -1;
        for (int r = 0; r < Font::kCellHeight; ++r) {
            for (int c = 0; c < Font::kCellWidth; ++c) {
                const int v = Font::pixel(k, r, c);
                if (v == 0) continue;
                left = std::min(left, c);
                right = std::max(right, c);
                top = std::min(top, r);
                bottom = std::max(bottom, r);
                if (k == kStarCell) {
                    EXPECT_TRUE(v >= 8 && v <= 13) << "the star is grey 8..13 at " << r << "," << c;
                }
            }
        }
        // A negative inkLeft marks a cell that must stay blank. The bounds still hold their
        // starting values there, so the comparisons further down have to be skipped.
        if (p.inkLeft < 0) {
            EXPECT_EQ(right, -1) << "a blank cell draws nothing";
            continue;
        }
        EXPECT_GE(top, 1) << "row 0 stays blank";
        // The letter u alone may ink column 13; every other cell must end at column 12 or before.
        EXPECT_LE(right, k == Charset::position('u') ? 13 : 12) << "column 13 is the gap to the next cell";
        EXPECT_EQ(left, p.inkLeft);
        EXPECT_EQ(right, p.inkRight);
        EXPECT_EQ(top, p.inkTop);
        EXPECT_EQ(bottom, p.inkBottom);
        if (k != kStarCell) {
            EXPECT_EQ(top, 1) << "letters and digits share one cap height";
            EXPECT_EQ(bottom, 14) << "letters and digits share one baseline";
        }
        // A negative ballColumn means the glyph carries no ball, so there is nothing more to
        // compare.
        if (p.ballColumn < 0) continue;
        // The ball sprite's pixels, cut at column 13 and below row 14.
        for (int i = 0; i < 5; ++i) {
            for (int j = 0; j < 5; ++j) {
                const int s = kBallSprite[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
                const int r = p.ballRow + i;
                const int c = p.ballColumn + j;
                // Zero in the sprite is transparent, so the glyph may hold anything there. Pixels
                // beyond the cut are skipped too: with the ball at column 10, sprite columns 3 and
                // 4 would fall on 13 and 14.
                if (s == 0 || r > 14 || c > 12) continue;
                const int v = Font::pixel(k, r, c);
                // Where the ball lies behind the strokes, a value of 9 or more is a stroke
                // covering it and is accepted. Lower values must still match the sprite.
                if (p.ballBehindStrokes && v >= 9) continue;
                EXPECT_EQ(v, s) << "ball pixel at row " << r << ", column " << c;
            }
        }
    }
}

// Letters take cells 0 to 25, then the digits run from 1 to 9 with 0 last, at 35. Capitals have no
// cells of their own and land on the blank cell 38 like any unknown byte.
TEST(Font, CharsetFindsCellsAndSendsEverythingElseToTheBlankCell) {
    EXPECT_EQ(Charset::position('a'), 0);
    EXPECT_EQ(Charset::position('z'), 25);
    EXPECT_EQ(Charset::position('1'), 26);
    EXPECT_EQ(Charset::position('0'), 35);
    EXPECT_EQ(Charset::position('.'), 36);
    EXPECT_EQ(Charset::position(' '), 37);
    for (const int b : {0, int{'?'}, int{'A'}, int{'Q'}, 1, 255, 128}) EXPECT_EQ(Charset::position(static_cast<std::uint8_t>(b)), 38) << b;
    // Cell 38 reaches past the stored strip in its last row and is blank there too.
    for (int c = 0; c < 14; ++c) EXPECT_EQ(Font::pixel(38, 14, c), 0);
}

// A good H, as the font's pen draws one: stems 4 pixels across thinning to
// hairline ends, shaded from the lit edge (11) through the 13 core to the
// shadowed edge (9), a bar, the glint at the upper left of the left stem,
// the ball free of the strokes in the upper counter.
const char* const kGoodH =
    "# fixture\n"
    "..............\n"
    "..c........c..\n"
    ".bca......cda.\n"
    "bcd9...77..da.\n"
    "bfd9.76547.da.\n"
    "cdda.65337.da.\n"
    "cdda.7224..da.\n"
    "bdc9..77..bd9.\n"
    "bccca....bcd9.\n"
    "bcdccbbbbcdd9.\n"
    "bccc99bb99cd9.\n"
    "bdc9......bd9.\n"
    "bdd9......bd9.\n"
    "a9c9......ac9.\n"
    "..c........c..\n";

using Rows = std::vector<std::string>;

// Splits the fixture into its 15 grid rows and drops the comment line, so that index r is grid row
// r. Each call builds a fresh copy, which a test may break without touching the others.
Rows goodRows() {
    Rows rows;
    std::istringstream in(kGoodH);
    for (std::string line; std::getline(in, line);) {
        if (line[0] != '#') rows.push_back(line);
    }
    return rows;
}

// Writes the rows back as a grid file and runs the reader and then the glyph rules over it. The
// comment line put in front is what makes row r land on file line r + 2. The name h.txt is used
// for every cell, so faults for K, M or the star begin with it as well.
std::vector<std::string> faultsOf(const Rows& rows, int cell = Charset::position('h')) {
    std::string text = "# fixture\n";
    for (const std::string& row : rows) text += row + "\n";
    std::istringstream in(text);
    std::vector<std::string> faults;
    const fontrules::Grid grid = fontrules::readGrid(in, "h.txt", faults);
    // A grid that could not be read cleanly is not passed on to checkGlyph; the reader's faults
    // are returned alone.
    if (!faults.empty()) return faults;
    return fontrules::checkGlyph(cell, grid);
}

// The cases below rest on this: because the untouched H yields no faults, whatever a broken copy
// reports comes from the change made to it.
TEST(FontRules, AGoodGlyphPasses) { EXPECT_TRUE(faultsOf(goodRows()).empty()); }

TEST(FontRules, HighlightsRunOnFromTheGlintAlongItsStroke) {
    Rows rows = goodRows();
    rows[5][1] = 'e';
    rows[6][1] = 'e';
    EXPECT_TRUE(faultsOf(rows).empty()) << "two 14s down the stem under its 15";
    rows[5][1] = 'd';
    const std::vector<std::string> faults = faultsOf(rows);
    ASSERT_FALSE(faults.empty()) << "a 14 cut off from the 15 by a 13";
    EXPECT_EQ(faults[0].rfind("h.txt:8: highlight 14 at column 1 stands apart from the glint", 0), 0u) << faults[0];
}

// Highlights away from the glint are allowed at the head of a stem if the run is short: two are
// accepted and four rejected. The lambda picks out the first fault of this one kind, or an empty
// string, so other faults do not affect the result.
TEST(FontRules, AStemCatchesTheLightAtItsHeadInAShortRun) {
    const auto apart = [](const std::vector<std::string>& faults) {
        for (const std::string& fault : faults) {
            if (fault.find("stands apart from the glint") != std::string::npos) return fault;
        }
        return std::string();
    };
    Rows rows = goodRows();
    rows[2][11] = rows[3][11] = 'e';
    EXPECT_EQ(apart(faultsOf(rows)), "") << "two 14s at the head of the right stem";
    rows[4][11] = rows[5][11] = 'e';
    EXPECT_EQ(apart(faultsOf(rows)).rfind("h.txt:4: highlight 14 at column 11", 0), 0u) << "four 14s run down the stem";
}

// One way to spoil the good H, and the fault that must result.
struct BadGrid {
    const char* what;
    std::function<void(Rows&)> breakIt;
    // The fault names this file line (the fixture's row r is line r + 2)...
    int line;
    // ...and says this.
    const char* says;
    // The rules depend on the cell, such as the ball's place, the weight limit and whether ink is
    // allowed at all, so a case about another glyph names its own.
    int cell = Charset::position('h');
};

// Each case breaks a fresh copy of the good H and looks for one fault with both the expected line
// and the expected words. Further faults are tolerated, because one edit can break several rules
// at once.
TEST(FontRules, EachRuleRejectsAGlyphThatBreaksIt) {
    const BadGrid cases[] = {
        {"a row one pixel short", [](Rows& g) { g[5].pop_back(); }, 7, "a grid row is 14 characters"},
        {"a letter that is no value", [](Rows& g) { g[3][2] = 'x'; }, 5, "'x' is not '.' or 2..f"},
        {"sixteen rows", [](Rows& g) { g.push_back(g[14]); }, 17, "more than 15 grid rows"},
        {"ink on row 0", [](Rows& g) { g[0][2] = 'b'; }, 2, "row 0 stays blank"},
        {"ink in column 13", [](Rows& g) { g[11][13] = 'b'; }, 13, "column 13 stays blank"},
        {"ink short of the glyph's columns",
         [](Rows& g) {
             // Emptying column 0 leaves column 1 as the leftmost ink, while the right edge stays
             // at 12.
             for (auto& row : g) row[0] = '.';
         },
         3, "ink spans columns 1..12"},
        {"a short letter (top at row 2)", [](Rows& g) { g[1] = g[0]; }, 4, "the glyph's top is row 2"},
        {"a letter above the baseline (foot at row 13)", [](Rows& g) { g[14] = g[0]; }, 15,
         "the glyph's foot is row 13"},
        {"the ball one column to the left",
         [](Rows& g) {
             // The top of the ball moves from columns 7 and 8 to 6 and 7. Column 7 still matches,
             // so column 8 is the first pixel found missing.
             g[3] = "bcd9..77...b9.";
             g[4] = "bdd976547..bb.";
             g[5] = "cdda65337..cc.";
             g[6] = "cdda7224...ca.";
             g[7] = "bdc9.77...bc9.";
         },
         5, "column 8 holds 0, the ball sprite needs 7 (its place is column 5, row 3)"},
        {"a ball colour off the ball", [](Rows& g) { g[12][6] = '3'; }, 14, "ball colour 3 at column 6 lies outside the ball"},
        {"grey 8 in a letter", [](Rows& g) { g[12][1] = '8'; }, 14, "grey 8 at column 1: strokes are shaded 9..15"},
        {"strokes hiding the K's ball",
         [](Rows& g) {
             // Covers the K's ball with stroke greys on all five of its rows. The 18 is the
             // sprite's inked pixels, row by row 2 + 5 + 5 + 4 + 2.
             for (int r = 6; r <= 10; ++r) g[r].replace(6, 7, "bdddddb");
         },
         8, "the ball shows 0 of its 18 pixels", Charset::position('k')},
        {"a stroke touching the ball", [](Rows& g) { g[4][4] = 'b'; }, 6,
         "a stroke touches the ball at column 4 (1 of the 24 pixels round it inked)"},
        {"the ball filling a closed counter",
         [](Rows& g) {
             // Closes the upper counter at the top and left; the right stem and the bar close the
             // rest. Inside remain 6 pixels on each of rows 3 to 6, 5 on row 7 and 4 on row 8, 33
             // in all, of which the ball takes 18.
             for (int c = 4; c <= 10; ++c) g[1][c] = g[2][c] = 'b';
             for (int r = 3; r <= 7; ++r) g[r][4] = 'b';
         },
         5, "the ball fills 18 of the 33 pixels of the counter"},
        {"a heavy letter", [](Rows& g) { g[11] = g[12] = "bdddddddddddd."; }, 3, "109 stroke pixels"},
        {"an M heavier than the widest letters",
         [](Rows& g) {
             // Seven rows of 13 pixels give 91, and the untouched rows 1 to 6 and 14 add 32 and 2,
             // making 125. The M is allowed up to 120, more than the H, which is already refused
             // at 109.
             for (int r = 7; r <= 13; ++r) g[r] = "bdddddddddddd.";
         },
         3, "125 stroke pixels; a letter or digit carries 58..120", Charset::position('m')},
        {"a light letter",
         [](Rows& g) {
             for (int r = 1; r <= 14; ++r) {
                 // Ball colours and dots sort below '8' and survive; the stroke greys go. Only the
                 // outer columns keep strokes, 11 pixels at the left and 12 at the right, far
                 // below 58.
                 for (int c = 1; c <= 11; ++c) g[r][c] = g[r][c] >= '8' ? '.' : g[r][c];
             }
         },
         3, "stroke pixels; a letter or digit carries 58.."},
        {"too thin everywhere",
         [](Rows& g) {
             for (auto& row : g) {
                 // Removes every stroke but keeps the ball, so that the one-pixel uprights and bar
                 // drawn next are the only strokes left to measure.
                 for (char& ch : row) ch = (ch >= '8' && ch <= '9') || ch >= 'a' ? '.' : ch;
             }
             for (int r = 1; r <= 14; ++r) g[r][0] = g[r][12] = 'd';
             for (int c = 0; c <= 12; ++c) g[9][c] = 'd';
         },
         3, "the thickest stroke is 1 pixel across"},
        {"a stroke over 5 pixels thick",
         [](Rows& g) {
             // A block of 6 by 6 pixels, one more than the limit in both directions.
             for (int r = 9; r <= 14; ++r) g[r].replace(0, 6, "cccccc");
         },
         11, "a stroke over 5 pixels thick at column 0"},
        {"stroke ends cut square, no hairline",
         [](Rows& g) {
             // Both ends must be squared: a single hairline left at the head or the foot would
             // still count as a thinning stroke end.
             g[1] = ".bdd......cdd.";
             g[14] = g[13];
         },
         3, "no stroke end thins to a hairline"},
        {"an edge brighter than the core", [](Rows& g) { g[12][1] = 'a'; }, 14,
         "grey 11 on the stroke's edge at column 0 is brighter than the 10 inside it"},
        {"a bright knob at a foot's corner", [](Rows& g) { g[13][0] = 'd'; }, 15,
         "grey 13 at column 0 is a bright knob at the foot beside the dark 9"},
        {"a bright toe running on along the line", [](Rows& g) { g[14] = "..cdd......c.."; }, 16,
         "grey 13 at column 4 is a bright toe on the line with nothing above it"},
        {"a foot bar cut square, a slab",
         [](Rows& g) {
             g[13] = "a9c9......acd.";
             g[14] = "..c.......9bb.";
         },
         15, "grey 13 at column 12 ends a bar on the line square, a slab"},
        {"a dark hairline standing alone", [](Rows& g) { g[12] = "bdd9.aa...bd9."; }, 14,
         "grey 10 at column 5 has no brighter neighbour"},
        {"no grey 9 anywhere",
         [](Rows& g) {
             for (auto& row : g) std::replace(row.begin(), row.end(), '9', 'a');
         },
         3, "grey 9 is used 0 times"},
        {"no side-on grey 10 anywhere",
         [](Rows& g) {
             for (auto& row : g) std::replace(row.begin(), row.end(), 'a', '9');
         },
         3, "grey 10 is used 0 times"},
        {"a highlight on a stroke's edge", [](Rows& g) { g[12][0] = 'e'; }, 14,
         "highlight 14 at column 0 lies on a stroke's edge"},
        {"a highlight on a thin stroke", [](Rows& g) { g[11][11] = 'e'; }, 13,
         "highlight 14 at column 11 lies on a thin stroke"},
        {"a thin upright dimmed beside the ball", [](Rows& g) { g[5][11] = 'a'; }, 7,
         "the 2-pixel upright at columns 11..12 is 10/10"},
        {"a dither along a row", [](Rows& g) { g[9] = "bcdccdbdbcdd9."; }, 11,
         "grey 11 at column 6 between two lit pixels is a dither"},
        {"a rising 2-pixel diagonal flat 13 13",
         [](Rows& g) {
             // The pair steps one column left on each row down. The fault falls on the middle row,
             // which has a step both above and below it.
             g[11] = "bdc9...dd.bd9.";
             g[12] = "bdd9..dd..bd9.";
             g[13] = "a9c9.dd...ac9.";
         },
         14, "the rising 2-pixel diagonal at columns 6..7 is flat 13 13"},
        {"two glints", [](Rows& g) { g[9][2] = 'f'; }, 3, "2 glints (grey 15)"},
        {"the glint low on the stem",
         [](Rows& g) {
             // The old glint is removed first so that the count stays at one and only its position
             // is at fault.
             g[4][1] = 'd';
             g[9][2] = 'f';
         },
         11, "the glint at column 2 is not at the upper left of the thick strokes"},
        {"a 14 apart from the glint", [](Rows& g) { g[9][2] = 'e'; }, 11, "highlight 14 at column 2 stands apart from the glint"},
        {"no highlight",
         [](Rows& g) {
             // The comma joins both replacements into the loop's single statement, so each row
             // loses its 14s and its 15 alike.
             for (auto& row : g) std::replace(row.begin(), row.end(), 'e', 'd'), std::replace(row.begin(), row.end(), 'f', 'd');
         },
         3, "0 highlight pixels"},
        {"ink in the space's cell", [](Rows& g) { g[6][6] = 'b'; }, 3, "this cell stays blank", Charset::position(' ')},
        {"a star in ball colours",
         [](Rows& g) {
             g = Rows(15, "..............");
             g[3] = "8..........8..";
             g[13] = "..3b....b9....";
         },
         15, "the star is drawn in greys 8..13 only, not 3", kStarCell},
    };
    for (const BadGrid& bad : cases) {
        SCOPED_TRACE(bad.what);
        Rows rows = goodRows();
        bad.breakIt(rows);
        const std::vector<std::string> faults = faultsOf(rows, bad.cell);
        const std::string wanted = "h.txt:" + std::to_string(bad.line) + ": ";
        bool found = false;
        for (const std::string& fault : faults) {
            found = found || (fault.rfind(wanted, 0) == 0 && fault.find(bad.says) != std::string::npos);
        }
        // Gathers all faults for the failure message, so that a changed wording or line number can
        // be read off directly.
        std::string all;
        for (const std::string& fault : faults) all += "\n  " + fault;
        EXPECT_TRUE(found) << "wanted " << wanted << "..." << bad.says << ", got:" << all;
    }
}

}  // namespace
