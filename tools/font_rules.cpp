#include "font_rules.h"

#include <algorithm>
#include <cstdlib>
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

constexpr std::array<std::pair<int, int>, 4> kSteps = {{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}};

// The run of stroke pixels through (r, c) along (dr, dc), both ways.
int strokeRun(const Grid& g, int r, int c, int dr, int dc) {
    int n = 1;
    for (const int sign : {1, -1}) {
        for (int k = 1; isStroke(g.at(r + sign * k * dr, c + sign * k * dc)); ++k) ++n;
    }
    return n;
}

// All four neighbours inked: the pixel lies inside its stroke, not on its edge.
bool interior(const Grid& g, int r, int c) {
    for (const auto& [dr, dc] : kSteps) {
        if (!isStroke(g.at(r + dr, c + dc))) return false;
    }
    return true;
}

// Where a highlight may go: a stroke 4 pixels thick, or a bar 3 deep and 5 long.
bool glintPlace(const Grid& g, int r, int c) {
    return strokeWidth(g, r, c) >= 4 || (strokeRun(g, r, c, 1, 0) >= 3 && strokeRun(g, r, c, 0, 1) >= 5);
}

// A stroke's tip: one pixel across, its inked neighbours, at most three, side
// by side on one side of it (the last pixel of a hairline end).
bool isTip(const Grid& g, int r, int c) {
    static constexpr std::array<std::pair<int, int>, 8> kAround = {
        {{-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}}};
    int inked = 0, starts = 0;
    for (std::size_t i = 0; i < kAround.size(); ++i) {
        const auto [dr, dc] = kAround[i];
        const auto [pr, pc] = kAround[(i + kAround.size() - 1) % kAround.size()];
        const bool here = isStroke(g.at(r + dr, c + dc));
        inked += here ? 1 : 0;
        starts += (here && !isStroke(g.at(r + pr, c + pc))) ? 1 : 0;
    }
    // One pixel across: nothing beside it level or upright, so the corner of
    // a square-cut end is no tip.
    const bool oneAcross = (!isStroke(g.at(r, c - 1)) && !isStroke(g.at(r, c + 1))) ||
                           (!isStroke(g.at(r - 1, c)) && !isStroke(g.at(r + 1, c)));
    return inked >= 1 && inked <= 3 && starts == 1 && oneAcross;
}

// The glyphs whose strokes all close on themselves or on another stroke, so
// that they have no loose end: the round O, 0 and 8, and the B and the D,
// whose bowls run back into the stem at square corners.
bool closedGlyph(int cell) {
    for (const char ch : {'o', '0', '8', 'b', 'd'}) {
        if (cell == Charset::position(static_cast<std::uint8_t>(ch))) return true;
    }
    return false;
}

// Tests a plain rectangle, its four sides included. With no growth it is the sprite's 5 by 5 box,
// so its transparent corners lie inside as well.
bool inGrownBall(const GlyphPlacement& p, int r, int c) {
    return p.ballColumn >= 0 && r >= p.ballRow && r <= p.ballRow + 4 + p.ballGrowBelow && c >= p.ballColumn &&
           c <= p.ballColumn + 4 + p.ballGrowRight;
}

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

    std::vector<std::string> run() {
        layout();
        if (p_.inkLeft < 0 || !faults_.empty()) return faults_;
        if (cell_ == kStarCell) {
            star();
            return faults_;
        }
        capHeight();
        ball();
        ballClearance();
        counters();
        weight();
        thickness();
        hairlineEnds();
        ramp();
        glint();
        edgeToCore();
        wires();
        feet();
        noDither();
        diagonalWires();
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
        int shown = 0, size = 0, firstRow = -1;
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                const int v = g_.at(r, c);
                const int s = c < kGapColumn ? spriteAt(p_, r, c) : 0;
                if (s != 0) {
                    ++size;
                    shown += v == s;
                    if (firstRow < 0) firstRow = r;
                }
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
        // Strokes may pass over the ball, but enough of it shows to read as
        // the ball and not as a teal fleck in a stroke's edge.
        if (p_.ballBehindStrokes && shown < kBallShowsLeast) {
            fail(firstRow, "the ball shows " + std::to_string(shown) + " of its " + std::to_string(size) +
                               " pixels; strokes over it leave at least " + std::to_string(kBallShowsLeast) +
                               " showing");
        }
    }

    // A counter (a hole the strokes enclose, the ball counted as hole) stays
    // at least half open, so the ball never fills the O's or the A's eye.
    void counters() {
        // A ball set inside a stroke is part of it, not of the counter beside it.
        const bool ballInStroke = ballSetInStroke();
        const auto wall = [&](int r, int c) { return isStroke(g_.at(r, c)) || (ballInStroke && isBall(g_.at(r, c))); };
        std::array<std::array<int, kColumns>, kRows> region{};
        int next = 0;
        for (int r0 = 0; r0 < kRows; ++r0) {
            for (int c0 = 0; c0 < kColumns; ++c0) {
                if (wall(r0, c0) || region[static_cast<std::size_t>(r0)][static_cast<std::size_t>(c0)] != 0) continue;
                ++next;
                std::vector<std::pair<int, int>> todo{{r0, c0}};
                region[static_cast<std::size_t>(r0)][static_cast<std::size_t>(c0)] = next;
                bool enclosed = true;
                int size = 0, ballPixels = 0, top = r0;
                while (!todo.empty()) {
                    const auto [r, c] = todo.back();
                    todo.pop_back();
                    ++size;
                    if (isBall(g_.at(r, c))) ++ballPixels;
                    top = std::min(top, r);
                    if (r == 0 || c == 0 || r == kRows - 1 || c == kColumns - 1) enclosed = false;
                    for (const auto& [dr, dc] : kSteps) {
                        const int rr = r + dr, cc = c + dc;
                        if (rr < 0 || rr >= kRows || cc < 0 || cc >= kColumns) continue;
                        int& mark = region[static_cast<std::size_t>(rr)][static_cast<std::size_t>(cc)];
                        if (mark != 0 || wall(rr, cc)) continue;
                        mark = next;
                        todo.emplace_back(rr, cc);
                    }
                }
                if (enclosed && ballPixels * 2 > size) {
                    fail(top, "the ball fills " + std::to_string(ballPixels) + " of the " + std::to_string(size) +
                                  " pixels of the counter that starts here; a counter stays at least half open");
                }
            }
        }
    }

    // Even weight across the set.
    void weight() {
        const int ink = strokePixels(g_);
        const bool wide = cell_ == Charset::position('m') || cell_ == Charset::position('w');
        const int most = wide ? kWideInkMost : kInkMost;
        const int least = cell_ == Charset::position('1') ? kNarrowInkLeast : kInkLeast;
        if (ink < least || ink > most) {
            fail(p_.inkTop, std::to_string(ink) + " stroke pixels; a letter or digit carries " +
                                std::to_string(least) + ".." + std::to_string(most) +
                                " so that none looks lighter or bolder than the rest");
        }
    }

    // A ball either sits inside a stroke (strokes round most of it) or stands
    // free of every stroke by a pixel, so it never closes a bowl or grows a
    // stroke into another letter's.
    void ballClearance() {
        if (p_.ballColumn < 0 || p_.ballBehindStrokes) return;
        const Ring ring = ballRing();
        if (ring.inked > 0 && ring.inked * 2 < ring.size) {
            fail(ring.firstRow, "a stroke touches the ball at column " + std::to_string(ring.firstColumn) + " (" +
                                    std::to_string(ring.inked) + " of the " + std::to_string(ring.size) +
                                    " pixels round it inked): leave a free pixel round the ball or set it inside the stroke");
        }
    }

    // The pixels round the ball (touching its sprite, inside the cell) and
    // how many of them are inked.
    struct Ring {
        int size = 0, inked = 0, firstRow = -1, firstColumn = -1;
    };
    Ring ballRing() const {
        Ring ring;
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kGapColumn; ++c) {
                if (spriteAt(p_, r, c) != 0) continue;
                bool besideBall = false;
                for (int dr = -1; dr <= 1; ++dr) {
                    for (int dc = -1; dc <= 1; ++dc) {
                        besideBall = besideBall || (c + dc < kGapColumn && spriteAt(p_, r + dr, c + dc) != 0);
                    }
                }
                if (!besideBall) continue;
                ++ring.size;
                if (isStroke(g_.at(r, c))) {
                    ++ring.inked;
                    if (ring.firstRow < 0) ring.firstRow = r, ring.firstColumn = c;
                }
            }
        }
        return ring;
    }

    bool ballSetInStroke() const {
        if (p_.ballColumn < 0) return false;
        const Ring ring = ballRing();
        return ring.inked * 2 >= ring.size;
    }

    // The broad pen: the thickest part of a letter is 4 or 5 pixels across,
    // never more.
    void thickness() {
        int thickest = 0;
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                if (isStroke(g_.at(r, c))) thickest = std::max(thickest, strokeWidth(g_, r, c));
            }
        }
        if (thickest < kThickestLeast) {
            fail(p_.inkTop, "the thickest stroke is " + std::to_string(thickest) + (thickest == 1 ? " pixel" : " pixels") +
                                " across; the broad pen makes the thick parts 4 or 5");
        }
        for (int r = 0; r + kThickestMost < kRows; ++r) {
            for (int c = 0; c + kThickestMost < kColumns; ++c) {
                bool solid = true;
                for (int i = 0; i <= kThickestMost && solid; ++i) {
                    for (int j = 0; j <= kThickestMost && solid; ++j) solid = isStroke(g_.at(r + i, c + j));
                }
                if (solid) {
                    return fail(r, "a stroke over 5 pixels thick at column " + std::to_string(c) +
                                       " (a solid 6 x 6 square of ink)");
                }
            }
        }
    }

    // Loose stroke ends thin to 1-pixel hairlines: a glyph of open strokes
    // has at least one tip, a pixel with one to three inked neighbours side
    // by side.
    void hairlineEnds() {
        if (closedGlyph(cell_)) return;
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                if (isStroke(g_.at(r, c)) && isTip(g_, r, c)) return;
            }
        }
        fail(p_.inkTop, "no stroke end thins to a hairline (a 1-pixel tip)");
    }

    // Across a stroke the greys rise from the edge to the core: a pixel on
    // the stroke's edge is never brighter than the inner pixel beside it.
    void edgeToCore() {
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                const int v = g_.at(r, c);
                if (!isStroke(v) || interior(g_, r, c)) continue;
                for (const auto& [dr, dc] : kSteps) {
                    const int inner = g_.at(r + dr, c + dc);
                    if (isStroke(inner) && interior(g_, r + dr, c + dc) && inner < v) {
                        return fail(r, "grey " + std::to_string(v) + " on the stroke's edge at column " +
                                           std::to_string(c) + " is brighter than the " + std::to_string(inner) +
                                           " inside it: the greys rise from the edge to the core");
                    }
                }
            }
        }
    }

    // Whether the row's stroke at column c is exactly two pixels across,
    // (r, c) and (r, c + 1): a wire, upright or diagonal.
    bool twoPixelsAcross(int r, int c) const {
        return isStroke(g_.at(r, c)) && isStroke(g_.at(r, c + 1)) && !isStroke(g_.at(r, c - 1)) &&
               !isStroke(g_.at(r, c + 2));
    }

    // A 2-pixel upright has no core, so its left pixel carries the core's
    // 13 (the tool gives its right one 10): without it two dark pixels side
    // by side read as a break in the wire at real size. Its end rows on the
    // line follow the feet's rule instead.
    void wires() {
        for (int r = 1; r < kRows - 2; ++r) {
            for (int c = 0; c + 1 < kColumns; ++c) {
                if (!twoPixelsAcross(r, c) || strokeRun(g_, r, c, 1, 0) < 3 || strokeRun(g_, r, c + 1, 1, 0) < 3) {
                    continue;
                }
                if (g_.at(r, c) < 13) {
                    return fail(r, "the 2-pixel upright at columns " + std::to_string(c) + ".." + std::to_string(c + 1) +
                                       " is " + std::to_string(g_.at(r, c)) + "/" + std::to_string(g_.at(r, c + 1)) +
                                       ": a thin stroke is lit 13 on its left, or it dims to a break");
                }
            }
        }
    }

    // A rising 2-pixel diagonal (two pixels a row, each row a column to the
    // left of the one above) is lit on its left and in shadow on its right,
    // like an upright wire: flat 13 13 has no shadow side and reads as bare
    // wire beside the shaded strokes.
    void diagonalWires() {
        for (int r = 1; r + 1 < kRows; ++r) {
            for (int c = 1; c + 2 < kColumns; ++c) {
                const bool run = twoPixelsAcross(r, c);
                const bool rising = isStroke(g_.at(r - 1, c + 2)) && isStroke(g_.at(r + 1, c - 1)) &&
                                    !isStroke(g_.at(r - 1, c - 1)) && !isStroke(g_.at(r + 1, c + 2));
                if (run && rising && g_.at(r, c) >= 13 && g_.at(r, c + 1) >= 13) {
                    return fail(r, "the rising 2-pixel diagonal at columns " + std::to_string(c) + ".." +
                                       std::to_string(c + 1) + " is flat " + std::to_string(g_.at(r, c)) + " " +
                                       std::to_string(g_.at(r, c + 1)) + ": its right pixel is the shadow side");
                }
            }
        }
    }

    // A dark pixel alone between two lit ones along a row (13 11 13, 13 10
    // 13) is a dither: at real size it speckles the metal instead of shading it.
    void noDither() {
        for (int r = 0; r < kRows; ++r) {
            for (int c = 1; c + 1 < kColumns; ++c) {
                const int v = g_.at(r, c);
                if (isStroke(v) && v < 12 && g_.at(r, c - 1) >= 13 && g_.at(r, c + 1) >= 13) {
                    return fail(r, "grey " + std::to_string(v) + " at column " + std::to_string(c) +
                                       " between two lit pixels is a dither: the metal runs on through it");
                }
            }
        }
    }

    // A foot on the line ends at the lit edge's grey or darker: a bright
    // pixel at a stroke's bottom corner beside the dark underside of the
    // stroke reads as a knob on the baseline.
    void feet() {
        for (int r = std::max(bottom_ - 1, 0); r <= bottom_; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                const int v = g_.at(r, c);
                if (!isStroke(v) || v < 12) continue;
                // A bar cut square on the line, its bright top's last pixel
                // over the last pixel of its underside, reads as a slab.
                for (const int dc : {-1, 1}) {
                    if (r == bottom_ - 1 && !isStroke(g_.at(r, c + dc)) && isStroke(g_.at(r + 1, c)) &&
                        !isStroke(g_.at(r + 1, c + dc)) && isStroke(g_.at(r, c - dc)) && isStroke(g_.at(r + 1, c - dc))) {
                        return fail(r, "grey " + std::to_string(v) + " at column " + std::to_string(c) +
                                           " ends a bar on the line square, a slab: its end steps back to an 11");
                    }
                }
                if (isStroke(g_.at(r + 1, c))) continue;
                // A bar's end that runs on along the line past the row above
                // it is a toe one pixel thick: lit, it reads as a knob.
                if (r == bottom_ && !isStroke(g_.at(r - 1, c)) &&
                    (isStroke(g_.at(r, c - 1)) || isStroke(g_.at(r, c + 1)))) {
                    return fail(r, "grey " + std::to_string(v) + " at column " + std::to_string(c) +
                                       " is a bright toe on the line with nothing above it: a bar's end on the "
                                       "line steps back to an 11");
                }
                for (const int dc : {-1, 1}) {
                    const int side = g_.at(r, c + dc);
                    if (isStroke(side) && side <= 10 && !isStroke(g_.at(r + 1, c + dc))) {
                        return fail(r, "grey " + std::to_string(v) + " at column " + std::to_string(c) +
                                           " is a bright knob at the foot beside the dark " + std::to_string(side) +
                                           ": a stroke's corner on the line is 11 or darker");
                    }
                }
            }
        }
    }

    // One light, so one glint at one place on every glyph: a single 15 at
    // the upper left of its thick strokes (the core pixel, among those where
    // a highlight may go, nearest the cell's top left corner), so it never
    // drops to the foot of a glyph whose lower stroke is the widest, and any
    // 14s running on from it.
    void glint() {
        int glints = 0, gr = -1, gc = -1;
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                if (g_.at(r, c) == 15) ++glints, gr = r, gc = c;
            }
        }
        if (glints != 1) {
            return fail(p_.inkTop, std::to_string(glints) + " glints (grey 15); a glyph has one, at the upper left of its thickest stroke");
        }
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                const int v = g_.at(r, c);
                if (v == 14 && !litFromGlint(r, c, gr, gc) && !headsAStem(r, c)) {
                    return fail(r, "highlight 14 at column " + std::to_string(c) +
                                       " stands apart from the glint; the 14s run on from the 15 along its stroke");
                }
                if (v >= 13 && interior(g_, r, c) && glintPlace(g_, r, c) && r + c < gr + gc) {
                    return fail(gr, "the glint at column " + std::to_string(gc) + " is not at the upper left of the thick strokes: row " +
                                        std::to_string(r) + ", column " + std::to_string(c) + " lies nearer the top left corner");
                }
            }
        }
    }

    // Whether the 14 at (r, c) is one of a short upright run of 14s (3 at
    // most) at the head of a thick stem's core in the glyph's upper half:
    // every thick stem catches the light at its top, not along its length.
    bool headsAStem(int r, int c) const {
        int top = r;
        while (g_.at(top - 1, c) == 14) --top;
        int bottom = r;
        while (g_.at(bottom + 1, c) == 14) ++bottom;
        const bool coreAbove = isStroke(g_.at(top - 1, c)) && interior(g_, top - 1, c);
        return !coreAbove && bottom - top < 3 && top <= 7;
    }

    // Whether the 14 at (r, c) joins the 15 at (gr, gc) through 14s, level
    // or upright: the light runs along one stroke from the glint.
    bool litFromGlint(int r, int c, int gr, int gc) const {
        std::array<bool, kRows * kColumns> seen{};
        std::vector<std::pair<int, int>> todo{{r, c}};
        while (!todo.empty()) {
            const auto [pr, pc] = todo.back();
            todo.pop_back();
            for (const auto& [dr, dc] : kSteps) {
                const int qr = pr + dr, qc = pc + dc;
                if (qr == gr && qc == gc) return true;
                if (g_.at(qr, qc) != 14) continue;
                bool& s = seen[static_cast<std::size_t>(qr * kColumns + qc)];
                if (!s) s = true, todo.emplace_back(qr, qc);
            }
        }
        return false;
    }

    // The metal ramp: every grey 9..13 across the strokes, a few
    // highlights 14/15 inside thick parts, and no dark pixel standing alone
    // (a hairline that carries the letter is 11 or brighter).
    void ramp() {
        std::array<int, 16> count{};
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                const int v = g_.at(r, c);
                if (!isStroke(v)) continue;
                ++count[static_cast<std::size_t>(v)];
                if (v >= 14 && !interior(g_, r, c)) {
                    fail(r, "highlight " + std::to_string(v) + " at column " + std::to_string(c) +
                                " lies on a stroke's edge; highlights belong inside thick strokes");
                } else if (v >= 14 && !glintPlace(g_, r, c)) {
                    fail(r, "highlight " + std::to_string(v) + " at column " + std::to_string(c) +
                                " lies on a thin stroke; highlights go where a stroke is 4 pixels thick or on a bar");
                }
                if (v <= 10) {
                    bool brighter = false;
                    for (int dr = -1; dr <= 1; ++dr) {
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
        for (int v = 9; v <= 13; ++v) {
            // The side-on 10 is rare on a glyph of uprights and bars, whose
            // undersides and right edges are all turned away (9): once will do.
            const int least = v == 10 ? 1 : 2;
            if (count[static_cast<std::size_t>(v)] < least) {
                fail(p_.inkTop, "grey " + std::to_string(v) + " is used " + std::to_string(count[static_cast<std::size_t>(v)]) +
                                    " times; the strokes are shaded through the whole ramp 9..13 (" +
                                    std::to_string(least) + " or more)");
            }
        }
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

int strokeWidth(const Grid& grid, int row, int column) {
    const int level = std::min(strokeRun(grid, row, column, 0, 1), strokeRun(grid, row, column, 1, 0));
    const int slanted = std::min(strokeRun(grid, row, column, 1, 1), strokeRun(grid, row, column, 1, -1));
    // A diagonal step is 1.4 pixels long.
    return std::min(level, (slanted * 99 + 35) / 70);
}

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
