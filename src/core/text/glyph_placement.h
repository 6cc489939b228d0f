#pragma once
// Where each glyph of the Font puts its ink and its ball ornament, cell by
// cell in Charset order. The font generator checks the artwork against this
// table, and the tests check the generated strip against it.
#include <array>
#include <cstdint>

namespace vexil {

struct GlyphPlacement {
    // Ink bounds inside the cell; left < 0 for a blank cell.
    int inkLeft, inkRight, inkTop, inkBottom;
    // Top-left corner of the ball sprite; column < 0 for none.
    int ballColumn, ballRow;
    // Ball colours may reach this many pixels past the sprite (a ball drawn
    // a little larger).
    int ballGrowRight, ballGrowBelow;
    // Strokes lie over part of the ball.
    bool ballBehindStrokes;
};

// The ball ornament, top row first; 0 is transparent. A dark-blue rim and a
// teal highlight across its lower middle.
inline constexpr std::array<std::array<std::uint8_t, 5>, 5> kBallSprite = {{
    {0, 0, 7, 7, 0},
    {7, 6, 5, 4, 7},
    {6, 5, 3, 3, 7},
    {7, 2, 2, 4, 0},
    {0, 7, 7, 0, 0},
}};

inline constexpr std::array<GlyphPlacement, 39> kGlyphPlacement = {{
    {0, 12, 1, 14, 5, 10, 0, 0, false},    // a
    {0, 11, 1, 14, 1, 3, 0, 0, false},     // b
    {0, 12, 1, 14, 9, 7, 0, 0, false},     // c (ball cut by column 13)
    {0, 11, 1, 14, 1, 7, 0, 0, false},     // d
    {0, 12, 1, 14, 9, 4, 0, 0, false},     // e (cut)
    {0, 12, 1, 14, 9, 4, 0, 0, false},     // f (cut)
    {0, 12, 1, 14, 9, 4, 0, 0, false},     // g (cut)
    {0, 12, 1, 14, 5, 3, 0, 0, false},     // h
    {2, 12, 1, 14, 2, 5, 0, 0, true},      // i (ball partly behind its stem)
    {1, 11, 1, 14, 3, 5, 0, 0, false},     // j
    {0, 12, 1, 14, 7, 6, 0, 0, true},      // k (ball partly behind its leg)
    {0, 12, 1, 14, 5, 5, 1, 1, false},     // l (ball one pixel larger)
    {0, 12, 1, 14, 7, 9, 0, 0, true},      // m (ball partly behind its right stem's foot)
    {0, 12, 1, 14, 4, 9, 0, 0, true},      // n (ball partly behind its diagonal)
    {0, 12, 1, 14, 5, 7, 0, 0, false},     // o
    {0, 12, 1, 14, 7, 11, 0, 0, false},    // p (cut by the bottom edge)
    {0, 12, 1, 14, 4, 5, 0, 0, false},     // q
    {0, 12, 1, 14, 4, 11, 0, 0, false},    // r (cut by the bottom edge)
    {0, 12, 1, 14, 8, 4, 0, 0, false},     // s
    {0, 12, 1, 14, 1, 7, 0, 0, false},     // t
    {0, 13, 1, 14, 5, 5, 0, 0, false},     // u (the one glyph that reaches column 13)
    {0, 12, 1, 14, 4, 3, 0, 0, false},     // v
    {0, 12, 1, 14, 2, 3, 0, 0, true},      // w (ball partly behind its left arm)
    {0, 12, 1, 14, 1, 7, 0, 0, true},      // x (ball partly behind its strokes)
    {0, 12, 1, 14, 10, 9, 0, 0, true},     // y (cut; its foot runs on under the ball)
    {0, 12, 1, 14, 2, 4, 0, 0, false},     // z
    {5, 12, 1, 14, 5, 7, 0, 0, true},       // 1 (ball partly behind its stem)
    {0, 12, 1, 14, 2, 5, 0, 1, false},     // 2 (ball one row taller)
    {1, 12, 1, 14, 1, 3, 0, 0, false},     // 3
    {0, 12, 1, 14, 6, 2, 0, 0, false},     // 4
    {0, 12, 1, 14, 4, 9, 0, 0, false},     // 5
    {0, 12, 1, 14, 7, 4, 0, 0, false},     // 6
    {0, 12, 1, 14, 3, 4, 0, 0, false},     // 7
    {0, 12, 1, 14, 5, 10, 0, 0, true},     // 8 (ball partly behind strokes)
    {0, 12, 1, 14, 3, 9, 0, 0, false},     // 9
    {1, 12, 1, 14, 5, 6, 0, 0, false},     // 0
    {0, 11, 3, 13, -1, -1, 0, 0, false},   // . (a star, no ball)
    {-1, -1, -1, -1, -1, -1, 0, 0, false}, // space
    {-1, -1, -1, -1, -1, -1, 0, 0, false}, // the terminator's blank cell
}};

inline constexpr int kStarCell = 36;

}  // namespace vexil
