#!/usr/bin/env python3
"""Draws the font's glyphs from their strokes with the one pen and the one light.

Each grid in data/font/ carries, in its header, the strokes its glyph is
written with: one to three lines of centre-line points, which the tool joins
into a smooth path (a Catmull-Rom curve; '|' makes a corner) and sweeps with
the one broad nib the whole set is written with. Where the nib crosses the
path the stroke is thick, where it runs along it the stroke is thin; a point's
third number is the pen's pressure (1 = the full nib), which thins a loose
stroke end to a hairline. The ink is then shaded with the one light: across
every stroke from the lit edge (above, left) to the bright core and down to
the dark shadowed edge, highlights only on the thickest parts, and the ball
sprite set at the glyph's place with a free pixel round it (or set into the
stroke where the header says "# ball set"). docs/font.md gives the style.

Header lines the tool reads (the build reads only the grid):
    # stroke x,y[,p] x,y[,p] ... [| x,y ...]   one pen stroke, in pixels:
                                              (0,0) the cell's top left
    # ball set                                the ball sits inside the ink
    # clear r,c ...  /  # fill r,c ...        pixels taken from / added to
                                              the ink before shading
    # set r,c=v ...                           a finished pixel set by hand

    tools/font_strokes.py --draw data/font NAME...   redraw these grids
    tools/font_strokes.py --draw data/font           redraw every glyph
    tools/font_strokes.py --preview data/font OUT.png [ZOOM]   every grid, large

The result is the grid the build checks against the font's rules
(tools/font_rules.h); the style and its rules are in docs/font.md.
"""
import math
import os
import sys

W, H = 14, 15
BALL = ["..77.", "76547", "65337", "7224.", ".77.."]
ORDER = "abcdefghijklmnopqrstuvwxyz1234567890"

# The ball's top-left corner per glyph, as the strip's layout places it.
BALL_AT = {
    "a": (5, 10), "b": (1, 3), "c": (9, 7), "d": (1, 7), "e": (9, 4), "f": (9, 4), "g": (9, 4),
    "h": (5, 3), "i": (2, 5), "j": (3, 5), "k": (7, 6), "l": (5, 5), "m": (7, 9), "n": (4, 9),
    "o": (5, 7), "p": (7, 11), "q": (4, 5), "r": (4, 11), "s": (8, 4), "t": (1, 7), "u": (5, 5),
    "v": (4, 3), "w": (2, 3), "x": (1, 7), "y": (10, 9), "z": (2, 4), "1": (5, 7), "2": (2, 5),
    "3": (1, 3), "4": (6, 2), "5": (4, 9), "6": (7, 4), "7": (3, 4), "8": (5, 10), "9": (3, 9),
    "0": (5, 6),
}
# The 8's strokes, the 1's and the I's stems, the K's leg and the W's left arm pass over their balls.
BEHIND = {"8", "1", "i", "k", "x", "n", "w", "m", "y"}

# The pen: a broad nib held at 30 degrees above the level, 4.4 pixels long
# and 0.7 thick, the classic broad-edge angle: an upright comes out 4 pixels
# wide, a falling diagonal (top left to bottom right) 4 to 5, a level stroke
# 2 to 3 and a rising diagonal, which runs along the nib, 1 to 2.
NIB_ANGLE = math.radians(30)
NIB_LENGTH = 4.4
NIB_THICKNESS = 0.7
UX, UY = math.cos(NIB_ANGLE), -math.sin(NIB_ANGLE)
VX, VY = -UY, UX

# The light falls from the top left. Across every stroke the greys rise from
# the edge to the core: the edge that faces the light 11, one side-on 10,
# one turned away 9, the core 13 and the pixel between the core and a
# turned-away edge 12. A stroke too thin for a core (2 pixels) is 13 on its
# lit side and 10 on the other, a hairline 13, so thin parts read as bright
# metal and not as grey scratches. No band or horizon across the rows: every
# stroke is shaded by its own width and facing alone, so none mottles.
LIT_EDGE, SIDE_EDGE, SHADOW_EDGE = 11, 10, 9
LIGHT = (-0.6, -0.8)


def catmull(points, steps):
    """Points along a smooth path through points (x, y, p)."""
    out = []
    n = len(points)
    if n == 1:
        return list(points)
    for i in range(n - 1):
        p0 = points[max(i - 1, 0)]
        p1, p2 = points[i], points[i + 1]
        p3 = points[min(i + 2, n - 1)]
        length = math.hypot(p2[0] - p1[0], p2[1] - p1[1])
        k = max(2, int(length * steps))
        for j in range(k):
            t = j / k
            t2, t3 = t * t, t * t * t
            pt = []
            for a in range(2):
                pt.append(0.5 * ((2 * p1[a]) + (-p0[a] + p2[a]) * t + (2 * p0[a] - 5 * p1[a] + 4 * p2[a] - p3[a]) * t2
                                 + (-p0[a] + 3 * p1[a] - 3 * p2[a] + p3[a]) * t3))
            pt.append(p1[2] + (p2[2] - p1[2]) * t)
            out.append(tuple(pt))
    out.append(points[-1])
    return out


def parse_stroke(text):
    runs, run = [], []
    for token in text.split():
        if token == "|":
            runs.append(run)
            run = [run[-1]]
            continue
        nums = [float(v) for v in token.split(",")]
        if len(nums) == 2:
            nums.append(1.0)
        run.append(tuple(nums))
    runs.append(run)
    return runs


def sweep(strokes, sub=3):
    """Pixels the nib covers at least half of, swept along every stroke."""
    cover = [[0] * W for _ in range(H)]
    hit = set()
    for runs in strokes:
        for run in runs:
            for x, y, p in catmull(run, 12):
                # The pen lifts: below half pressure the nib's mark shrinks
                # fast, so a loose end comes to a 1-pixel hairline.
                size = p if p >= 0.5 else 2 * p * p
                a = NIB_LENGTH * size / 2
                b = NIB_THICKNESS * min(1.0, 0.5 + size * 0.5) / 2
                reach = a + b + 1
                for sy in range(int((y - reach) * sub), int((y + reach) * sub) + 1):
                    qy = (sy + 0.5) / sub
                    if qy < 0 or qy >= H:
                        continue
                    for sx in range(int((x - reach) * sub), int((x + reach) * sub) + 1):
                        qx = (sx + 0.5) / sub
                        if qx < 0 or qx >= W or (sx, sy) in hit:
                            continue
                        dx, dy = qx - x, qy - y
                        if abs(dx * UX + dy * UY) <= a and abs(dx * VX + dy * VY) <= b:
                            hit.add((sx, sy))
    for sx, sy in hit:
        cover[sy // sub][sx // sub] += 1
    return [[cover[r][c] * 2 >= sub * sub for c in range(W)] for r in range(H)]


HAIRLINE_PRESSURE = 0.3


def sharpen(ink, strokes):
    """A loose end drawn at hairline pressure comes to a point: the pixel the
    stroke ends in, and nothing of the stroke beside or ahead of it."""
    for runs in strokes:
        ends = []
        first, last = catmull(runs[0], 12), catmull(runs[-1], 12)
        ends.append((first[0], first[min(6, len(first) - 1)]))
        ends.append((last[-1], last[max(-7, -len(last))]))
        for (x, y, p), (bx, by, _) in ends:
            if p > HAIRLINE_PRESSURE:
                continue
            dx, dy = x - bx, y - by
            length = math.hypot(dx, dy) or 1
            dx, dy = dx / length, dy / length
            tr, tc = min(max(int(y), 1), H - 1), min(max(int(x), 0), W - 1)
            for r in range(tr - 2, tr + 3):
                for c in range(tc - 2, tc + 3):
                    if (r, c) == (tr, tc) or not (0 <= r < H and 0 <= c < W):
                        continue
                    if (c - tc) * dx + (r - tr) * dy >= -0.01:
                        ink[r][c] = False
            ink[tr][tc] = True


def smooth(ink):
    """The nib's mark on the pixel grid leaves notches, an empty pixel with
    ink on three of its four sides, that the light would pick out as a
    ragged edge: they are filled, so an edge runs straight or steps
    evenly (never so far that a stroke grows past 5 pixels)."""
    notches = [(r, c) for r in range(1, H) for c in range(W - 1) if not ink[r][c] and
               sum(1 for dr, dc in ((1, 0), (-1, 0), (0, 1), (0, -1))
                   if 0 <= r + dr < H and 0 <= c + dc < W and ink[r + dr][c + dc]) >= 3]
    for r, c in notches:
        ink[r][c] = True
        # Never so far that a stroke grows past the nib's 5 pixels.
        if any(all(ink[y][x] for y in range(r0, r0 + 6) for x in range(c0, c0 + 6))
               for r0 in range(max(0, r - 5), min(r, H - 6) + 1) for c0 in range(max(0, c - 5), min(c, W - 6) + 1)):
            ink[r][c] = False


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


def run_length(ink, r, c, dr, dc):
    n = 1
    for sign in (1, -1):
        k = 1
        while 0 <= r + sign * k * dr < H and 0 <= c + sign * k * dc < W and ink[r + sign * k * dr][c + sign * k * dc]:
            n += 1
            k += 1
    return n


def width_at(ink, r, c):
    """A stroke's width at a pixel: its shortest run of ink across, level,
    upright or diagonal (the build measures it the same way)."""
    level = min(run_length(ink, r, c, 0, 1), run_length(ink, r, c, 1, 0))
    # A diagonal step is 1.4 pixels long.
    slanted = min(run_length(ink, r, c, 1, 1), run_length(ink, r, c, 1, -1))
    return min(level, (slanted * 99 + 35) // 70)


def glint_place(ink, r, c):
    """Where a highlight may go: inside a stroke 4 pixels thick, or a bar 3
    deep and 5 long."""
    inside = all(0 <= r + dr < H and 0 <= c + dc < W and ink[r + dr][c + dc]
                 for dr, dc in ((1, 0), (-1, 0), (0, 1), (0, -1)))
    return inside and (width_at(ink, r, c) >= 4 or (run_length(ink, r, c, 1, 0) >= 3 and run_length(ink, r, c, 0, 1) >= 5))


def shade(name, ink, ball, ball_set):
    """The one light on the ink: the ball's free pixel cleared, then every
    stroke pixel shaded by how deep inside the stroke it lies and by which
    way the stroke's surface faces there.

    The surface's facing is taken from the ink blurred over about a pixel
    and a half, so it turns smoothly along a curve or a diagonal instead of
    flickering with the pixel steps; the depth is the distance to the
    nearest empty pixel. Every stroke of one width therefore gets the same
    run of greys across it: a 4-pixel upright 11 13 12 9, a 2-pixel one
    13 10 (a bar 13 over 9), a hairline 13, then the rows' chrome tone."""
    grid = [["."] * W for _ in range(H)]
    for (r, c) in ball:
        for dr in (-1, 0, 1):
            for dc in (-1, 0, 1):
                rr, cc = r + dr, c + dc
                if (not ball_set and name not in BEHIND and 0 <= rr < H and 0 <= cc < W and
                        (rr, cc) not in ball):
                    ink[rr][cc] = False
        if name not in BEHIND:
            ink[r][c] = False
    pixels = [(r, c) for r in range(H) for c in range(W) if ink[r][c]]

    def inked(r, c):
        return 0 <= r < H and 0 <= c < W and ink[r][c]

    # The ink blurred, for the surface's facing.
    weights = {}
    for dr in range(-2, 3):
        for dc in range(-2, 3):
            weights[(dr, dc)] = math.exp(-(dr * dr + dc * dc) / (2 * 1.1 * 1.1))

    def blurred(r, c):
        return sum(w for (dr, dc), w in weights.items() if inked(r + dr, c + dc))

    def facing(r, c):
        """How much the surface at (r, c) faces the light (above, a little
        left): +1 full on, -1 full away."""
        gx = blurred(r, c + 1) - blurred(r, c - 1)
        gy = blurred(r + 1, c) - blurred(r - 1, c)
        # The outward normal points where the ink falls off.
        nx, ny = -gx, -gy
        n = math.hypot(nx, ny)
        if n < 1e-6:
            return 0.0
        return (nx * LIGHT[0] + ny * LIGHT[1]) / n

    def edge(r, c):
        return not all(inked(r + dr, c + dc) for dr, dc in ((1, 0), (-1, 0), (0, 1), (0, -1)))

    def thin(r, c):
        """Two pixels across or less here: no inside pixel next to it."""
        return not any(inked(r + dr, c + dc) and not edge(r + dr, c + dc)
                       for dr, dc in ((1, 0), (-1, 0), (0, 1), (0, -1)))

    values = {}
    wire = set()
    for r, c in pixels:
        f = facing(r, c)
        if width_at(ink, r, c) <= 1:
            # A hairline is all lit metal, or it reads as a grey scratch;
            # but a diagonal two pixels along each row is a thin stroke, not
            # a hairline: its right pixel is the shadow side, 10 beside the
            # lit 13, as on an upright wire (flat 13 13 reads as bare wire).
            across, down = run_length(ink, r, c, 0, 1), run_length(ink, r, c, 1, 0)
            v = SIDE_EDGE if across == 2 and down <= 2 and inked(r, c - 1) else 13
        elif edge(r, c):
            across, down = run_length(ink, r, c, 0, 1), run_length(ink, r, c, 1, 0)
            if across == 2 and down >= 3 and r < H - 2:
                # A 2-pixel upright has no core: its left pixel is the core's
                # 13, its right one 10, never the 9 that vanishes on black,
                # wherever it runs (beside a ball, under a bar), so the wire
                # never dims to a break.
                v = 13 if not inked(r, c - 1) else SIDE_EDGE
                wire.add((r, c))
            elif down == 2 and across >= 3 and r < H - 2:
                # A 2-pixel bar: 13 over its underside's 9, the underside
                # turned away from the light like every other.
                v = 13 if not inked(r - 1, c) else SHADOW_EDGE
                wire.add((r, c))
            elif thin(r, c):
                v = 13 if f > -0.15 else SIDE_EDGE
            elif f > 0.25:
                v = LIT_EDGE
            elif not inked(r + 1, c) and inked(r - 1, c) and f < 0:
                # An underside is turned away, 9, never a side-on 10.
                v = SHADOW_EDGE
            elif f > -0.35:
                v = SIDE_EDGE
            else:
                v = SHADOW_EDGE
        else:
            v = 13
            # A step darker between the core and a turned-away edge.
            for dr, dc in ((0, 1), (1, 0), (1, 1)):
                if inked(r + dr, c + dc) and edge(r + dr, c + dc) and facing(r + dr, c + dc) <= -0.35 \
                        and inked(r - dr, c - dc) and not edge(r - dr, c - dc):
                    v = 12
        values[(r, c)] = v
    # Where a 2-pixel stroke runs into a thick one, the join is one piece
    # of metal: the core beside the wire's lit pixel is its 13, not the
    # darker step, so no crease opens between them.
    for (r, c) in wire:
        if values[(r, c)] == 13:
            for dr, dc in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                q = (r + dr, c + dc)
                if values.get(q) == 12 and not edge(*q):
                    values[q] = 13
    # A lit top edge runs in one grey: where the facing flickers between
    # the lit edge's 11 and the thin stroke's 13 along a run of top
    # pixels, the run takes the grey most of it has (11 on a tie; 13 where
    # it tops a 2-pixel bar), so no top edge speckles.
    for r in range(H):
        c = 0
        while c < W:
            run = []
            while c < W and (r, c) in values and (r - 1, c) not in values and values[(r, c)] in (LIT_EDGE, 13):
                run.append((r, c))
                c += 1
            c += 1 if not run else 0
            greys = [values[q] for q in run]
            if len(run) >= 3 and LIT_EDGE in greys and 13 in greys:
                grey = LIT_EDGE if greys.count(LIT_EDGE) >= greys.count(13) else 13
                if any(q in wire for q in run):
                    # Over a 2-pixel bar the run is the bar's lit 13, or
                    # the bar dims to 11 over 10.
                    grey = 13
                for q in run:
                    under = (q[0] + 1, q[1])
                    if grey > values[q] and under in values and not edge(*under) and values[under] < grey:
                        # The core where the bar meets a stem is one piece
                        # of metal with the bar, not a darker crease.
                        values[under] = grey
                    values[q] = grey
    # A loose end's last pixel, the point the pen lifts from, is a grey
    # down from the metal behind it, so stroke ends taper instead of
    # shining as pins.
    for (r, c), v in list(values.items()):
        around = [(r + dr, c + dc) in values for dr, dc in
                  ((-1, -1), (-1, 0), (-1, 1), (0, 1), (1, 1), (1, 0), (1, -1), (0, -1))]
        runs = sum(1 for i in range(8) if around[i] and not around[i - 1])
        level = (r, c - 1) not in values and (r, c + 1) not in values
        upright = (r - 1, c) not in values and (r + 1, c) not in values
        if 1 <= sum(around) <= 3 and runs == 1 and (level or upright):
            values[(r, c)] = min(v, 11)
    # On the line the light is the lit edge's at most: a foot's corner or
    # a toe at 13 beside the dark underside would stand out as a knob.
    for (r, c), v in list(values.items()):
        if r >= H - 2 and (r + 1, c) not in values and v > LIT_EDGE:
            values[(r, c)] = LIT_EDGE
    # No dark pixel without a brighter one beside it.
    for (r, c), v in list(values.items()):
        if v <= 10 and not any(values.get((r + dr, c + dc), 0) >= 11 for dr in (-1, 0, 1) for dc in (-1, 0, 1)):
            values[(r, c)] = 11
    # No dither: a dark pixel alone between two lit ones along a row reads
    # as a speckle at real size (13 11 13, or 13 10 13 along a top edge), so
    # it takes the metal on both sides of it.
    for (r, c), v in sorted(values.items()):
        if v < 12 and values.get((r, c - 1), 0) >= 13 and values.get((r, c + 1), 0) >= 13:
            # On a stroke's edge no brighter than the core inside it.
            inner = [values[q] for q in ((r + 1, c), (r - 1, c)) if q in values and not edge(*q)]
            values[(r, c)] = max(12, min([13] + inner))
    # Where a rising 2-pixel diagonal runs into a thicker stroke its last
    # row is still the wire's: lit 13 on the left, 10 on the right.
    for (r, c), v in sorted(values.items()):
        run = (r, c + 1) in values and (r, c - 1) not in values and (r, c + 2) not in values
        rising = ((r - 1, c + 2) in values and (r + 1, c - 1) in values and
                  (r - 1, c - 1) not in values and (r + 1, c + 2) not in values)
        if run and rising and v >= 13 and values[(r, c + 1)] >= 13:
            values[(r, c + 1)] = SIDE_EDGE
    # The glint, at one place on every glyph: the upper left of its thick
    # strokes, 15 on the core pixel nearest the top left corner of the cell
    # among those where a highlight may go (never low on a glyph whose
    # lower stroke is the widest), and 14 on the core pixels under it.
    hot = [(r, c) for (r, c), v in values.items() if v == 13 and glint_place(ink, r, c)]
    if hot:
        hot.sort(key=lambda h: (h[0] + h[1], h[0]))
        r, c = hot[0]
        values[(r, c)] = 15
        # The light runs on along the stroke: up to three 14s down its core
        # from the 15 (along a bar, to the right), so the thick part shines
        # as polished metal and not as one bright speck.
        for step in ((1, 0), (0, 1)):
            run = []
            q = (r + step[0], c + step[1])
            while len(run) < 3 and q in values and values[q] == 13 and glint_place(ink, *q):
                run.append(q)
                q = (q[0] + step[0], q[1] + step[1])
            if run:
                for q in run:
                    values[q] = 14
                break
    # Every other thick stem catches the light too, at its head: two 14s
    # down the top of its core, a short run and never the whole stem, so
    # the highlights march along a line at the same height.
    for c in range(W):
        for r in range(1, 8):
            top = values.get((r, c)) == 13 and glint_place(ink, r, c) and \
                not (inked(r - 1, c) and not edge(r - 1, c))
            if not top:
                continue
            length = 0
            while values.get((r + length, c)) == 13 and glint_place(ink, r + length, c):
                length += 1
            near = any(values.get((r + dr, c + dc), 0) >= 14 for dr in range(-2, 4) for dc in range(-2, 3))
            if length >= 5 and not near:
                values[(r, c)] = values[(r + 1, c)] = 14
            break
    for (r, c), v in values.items():
        grid[r][c] = v
    for (r, c), ch in ball.items():
        if name in BEHIND and ink[r][c]:
            continue
        grid[r][c] = ch
    return grid


def parse_cells(text):
    cells = []
    for token in text.split():
        r, c = token.split("=")[0].split(",")
        cells.append((int(r), int(c), token.split("=")[1] if "=" in token else None))
    return cells


def draw(directory, name):
    path = os.path.join(directory, name + ".txt")
    head = [line.rstrip("\n") for line in open(path) if line.startswith("#")]
    strokes, ball_set, clear, fill, sets = [], False, [], [], []
    for line in head:
        words = line[1:].strip()
        if words.startswith("stroke "):
            strokes.append(parse_stroke(words[7:]))
        elif words == "ball set":
            ball_set = True
        elif words.startswith("clear "):
            clear += parse_cells(words[6:])
        elif words.startswith("fill "):
            fill += parse_cells(words[5:])
        elif words.startswith("set "):
            sets += parse_cells(words[4:])
    if not strokes:
        return False
    ink = sweep(strokes)
    sharpen(ink, strokes)
    smooth(ink)
    ink[0] = [False] * W
    # Column 13 is the gap to the next glyph; the U's foot alone flicks into it.
    for r in range(H):
        ink[r][13] = ink[r][13] and name == "u"
    for r, c, _ in fill:
        ink[r][c] = True
    for r, c, _ in clear:
        ink[r][c] = False
    grid = shade(name, ink, ball_cells(name), ball_set)
    for r, c, v in sets:
        grid[r][c] = "." if v == "." else int(v, 16)
    rows = ["".join("." if v == "." else ("%x" % v if isinstance(v, int) else v) for v in row) for row in grid]
    with open(path, "w") as f:
        f.write("\n".join(head + rows) + "\n")
    return True


COLOURS = {2: (12, 44, 40), 3: (8, 40, 40), 4: (8, 28, 36), 5: (4, 24, 32), 6: (0, 4, 28), 7: (0, 8, 24),
           8: (4, 4, 4), 9: (12, 12, 12), 10: (20, 20, 20), 11: (28, 28, 28), 12: (36, 36, 36),
           13: (44, 44, 44), 14: (52, 52, 52), 15: (60, 60, 60)}


def read_rows(path):
    return [line.rstrip("\n") for line in open(path) if line.strip() and not line.startswith("#")]


def preview(directory, out, zoom=8, balls=True):
    from PIL import Image
    names = list(ORDER) + ["star"]
    cols = 13
    img = Image.new("RGB", (cols * 16 * zoom, ((len(names) + cols - 1) // cols) * 17 * zoom), (0, 0, 0))
    px = img.load()
    for k, name in enumerate(names):
        rows = read_rows(os.path.join(directory, name + ".txt"))
        x0, y0 = (k % cols) * 16 * zoom, (k // cols) * 17 * zoom
        for r, row in enumerate(rows):
            for c, ch in enumerate(row):
                v = 0 if ch == "." else int(ch, 16)
                if not balls and 2 <= v <= 7:
                    v = 0
                rgb = tuple((x << 2) | (x >> 4) for x in COLOURS[v]) if v else (0, 0, 0)
                for y in range(zoom):
                    for x in range(zoom):
                        px[x0 + c * zoom + x, y0 + r * zoom + y] = rgb
    img.save(out)


if __name__ == "__main__":
    args = sys.argv[1:]
    if args[:1] == ["--draw"] and len(args) >= 2:
        names = args[2:] or list(ORDER)
        for glyph in names:
            if not draw(args[1], glyph):
                sys.exit("font_strokes: %s.txt has no '# stroke' line" % glyph)
    elif args[:1] == ["--preview"] and len(args) in (3, 4):
        preview(args[1], args[2], int(args[3]) if len(args) == 4 else 8)
    else:
        sys.exit(__doc__)
