#!/usr/bin/env python3
"""Shades the font's glyph grids the one way the whole set is shaded.

A glyph is drawn as a shape first: '*' (or any stroke grey) for ink, '.' for
transparent, in its grid in data/font/. This script finds, for every ink
pixel, the width of the stroke it lies in (the shorter of its horizontal and
vertical runs) and its place across that width, and gives it the grey of the
metal ramp for that place: grey 9 at the shadowed edge, rising through 10,
11 and 12 to the 13 core, and 10 at the lit edge; a one-pixel hairline is
11, and so is a dark pixel that no brighter one touches, so no stroke
fades out. Where strokes are thickest (a core pixel with
thick ink all round), a few pixels get the highlights 14 and 15. The ball
sprite is then set at the glyph's place, over the ink (except on the 8, whose
strokes pass over its ball). The result is a draft that the grids keep; the
build checks the finished grids, so a grid touched up by hand stays valid
only if it still keeps the rules.

    tools/font_sketch.py --shade data/font NAME...    re-shade these grids
    tools/font_sketch.py --preview data/font OUT.png  every grid, large
"""
import sys

W, H = 14, 15
BALL = ["..77.", "76547", "65337", "7224.", ".77.."]

# The ball's top-left corner per glyph, as the layout places it; the 8's
# strokes pass over its ball.
BALL_AT = {
    "a": (5, 10), "b": (1, 3), "c": (9, 7), "d": (1, 7), "e": (9, 4), "f": (9, 4), "g": (9, 4),
    "h": (5, 3), "i": (2, 5), "j": (3, 5), "k": (7, 6), "l": (5, 5), "m": (7, 9), "n": (4, 9),
    "o": (5, 7), "p": (7, 11), "q": (4, 5), "r": (4, 11), "s": (8, 4), "t": (1, 7), "u": (5, 5),
    "v": (4, 3), "w": (2, 3), "x": (1, 7), "y": (10, 9), "z": (2, 4), "1": (5, 7), "2": (2, 5),
    "3": (1, 3), "4": (6, 2), "5": (4, 9), "6": (7, 4), "7": (3, 4), "8": (5, 10), "9": (3, 9),
    "0": (5, 6),
}
BEHIND = {"8"}

# The ramp across a stroke of each width, from its shadowed side (left or
# top) to its lit side.
PROFILE = {
    1: [11],
    2: [10, 12],
    3: [9, 13, 11],
    4: [9, 11, 13, 10],
    5: [9, 11, 12, 13, 10],
    6: [9, 10, 12, 13, 12, 10],
    7: [9, 10, 11, 12, 13, 11, 10],
}


def profile(width, i):
    if width in PROFILE:
        return PROFILE[width][i]
    # Wider than any stroke: edges as a 7-wide stroke, the middle all core.
    if i < 4:
        return PROFILE[7][i]
    if i >= width - 3:
        return PROFILE[7][7 - (width - i)]
    return 13


def read_grid(path):
    rows = []
    for line in open(path):
        line = line.rstrip("\n")
        if line and not line.startswith("#"):
            rows.append(line)
    head = [line.rstrip("\n") for line in open(path) if line.startswith("#")]
    return head, rows


def ball_cells(name):
    out = {}
    if name not in BALL_AT:
        return out
    bc, br = BALL_AT[name]
    for i in range(5):
        for j in range(5):
            ch = BALL[i][j]
            if ch != "." and br + i <= 14 and bc + j <= 12:
                out[(br + i, bc + j)] = ch
    return out


def shade(name, rows):
    ball = ball_cells(name)
    ink = [[(ch not in ".234567") and (name in BEHIND or (r, c) not in ball) for c, ch in enumerate(row)]
           for r, row in enumerate(rows)]

    def run(r, c, dr, dc):
        n = 0
        while 0 <= r < H and 0 <= c < W and ink[r][c]:
            n += 1
            r += dr
            c += dc
        return n

    grid = [["."] * W for _ in range(H)]
    core = []
    for r in range(H):
        for c in range(W):
            if not ink[r][c]:
                continue
            left, right = run(r, c, 0, -1), run(r, c, 0, 1)
            up, down = run(r, c, -1, 0), run(r, c, 1, 0)
            wh, wv = left + right - 1, up + down - 1
            if wh <= wv:
                v = profile(wh, left - 1)
            else:
                v = profile(wv, up - 1)
            if v == 13 and 0 < r < H - 1 and 0 < c < W - 1:
                around = sum(ink[r + dr][c + dc] for dr in range(-2, 3) for dc in range(-2, 3)
                             if 0 <= r + dr < H and 0 <= c + dc < W)
                if all(ink[r + dr][c + dc] for dr, dc in ((-1, 0), (1, 0), (0, -1), (0, 1))):
                    core.append((around, -r, -c))
            grid[r][c] = "%x" % v
    # Outer corners and the ends of strokes (a pixel with five or more of its
    # eight neighbours empty) take the dark edge grey, as a bevel would.
    for r in range(H):
        for c in range(W):
            if ink[r][c] and grid[r][c] in "abcd":
                empty = sum(not (0 <= r + dr < H and 0 <= c + dc < W and ink[r + dr][c + dc])
                            for dr in (-1, 0, 1) for dc in (-1, 0, 1) if (dr, dc) != (0, 0))
                if empty >= 5:
                    grid[r][c] = "9"
    # A dark pixel with no bright neighbour (the corner of two thin
    # strokes) would fade out: it takes the hairline grey.
    for r in range(H):
        for c in range(W):
            if grid[r][c] in "9a" and not any(
                    grid[r + dr][c + dc] in "bcdef" for dr in (-1, 0, 1) for dc in (-1, 0, 1)
                    if 0 <= r + dr < H and 0 <= c + dc < W):
                grid[r][c] = "b"
    # The highlights go where the most ink meets: junctions and corners.
    core.sort(reverse=True)
    for k, (_, r, c) in enumerate(core[:3]):
        grid[-r][-c] = "f" if k == 0 else "e"
    for (r, c), ch in ball.items():
        if name in BEHIND and ink[r][c]:
            continue
        grid[r][c] = ch
    return ["".join(row) for row in grid]


def write(directory, name):
    path = "%s/%s.txt" % (directory, name)
    head, rows = read_grid(path)
    rows = shade(name, rows)
    with open(path, "w") as f:
        f.write("\n".join(head + rows) + "\n")


COLOURS = {2: (12, 44, 40), 3: (8, 40, 40), 4: (8, 28, 36), 5: (4, 24, 32), 6: (0, 4, 28), 7: (0, 8, 24),
           8: (4, 4, 4), 9: (12, 12, 12), 10: (20, 20, 20), 11: (28, 28, 28), 12: (36, 36, 36),
           13: (44, 44, 44), 14: (52, 52, 52), 15: (60, 60, 60)}
ORDER = "abcdefghijklmnopqrstuvwxyz1234567890"


def preview(directory, out, zoom=8):
    from PIL import Image
    names = list(ORDER) + ["star"]
    cols = 13
    img = Image.new("RGB", (cols * 16 * zoom, ((len(names) + cols - 1) // cols) * 17 * zoom), (0, 0, 0))
    px = img.load()
    for k, name in enumerate(names):
        _, rows = read_grid("%s/%s.txt" % (directory, name))
        x0, y0 = (k % cols) * 16 * zoom, (k // cols) * 17 * zoom
        for r, row in enumerate(rows):
            for c, ch in enumerate(row):
                v = 0 if ch in ".#" else int(ch, 16)
                rgb = tuple((x << 2) | (x >> 4) for x in COLOURS[v]) if v else (0, 0, 0)
                if ch == "#":
                    rgb = (200, 60, 60)
                for y in range(zoom):
                    for x in range(zoom):
                        px[x0 + c * zoom + x, y0 + r * zoom + y] = rgb
    img.save(out)


if __name__ == "__main__":
    if sys.argv[1:2] == ["--shade"] and len(sys.argv) > 3:
        for glyph in sys.argv[3:]:
            write(sys.argv[2], glyph)
    elif sys.argv[1:2] == ["--preview"] and len(sys.argv) == 4:
        preview(sys.argv[2], sys.argv[3])
    else:
        sys.exit(__doc__)
