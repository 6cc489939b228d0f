#!/usr/bin/env python3
"""Sketches the font's glyph grids from stroke skeletons.

A broad-nib pen (a short segment held at a fixed angle) is swept along a
Catmull-Rom spline through each stroke's points; its width tapers to a
hairline at the stroke's ends. Each covered pixel is shaded by where on the
nib it was touched: grey 9 at the nib's ends (the stroke's edges) up to 13 at
its middle (the core), 14/15 on a few core pixels of the widest parts. The
ball sprite is set on top at its place. The result is only a first draft:
the grids in data/font/ were finished by hand, and this script is not part of
the build. Run it with a glyph name to print a draft, write drafts over the
grids (all but the hand-finished ones, or the names given), or draw a
preview of the grids as they stand, broken ones too:

    tools/font_sketch.py a b c
    tools/font_sketch.py --write data/font [NAME...]
    tools/font_sketch.py --preview data/font preview.png
"""
import math
import sys

W, H = 14, 15
BALL = ["..77.", "76547", "65337", "7224.", ".77.."]

# name: (ball column, ball row, [strokes]); a stroke is (points, options).
# Points are in pixel units, (0, 0) the cell's top-left corner.
G = {}


def stroke(*pts, w=2.4, a=0.25, b=0.25, angle=38, lo=0.3):
    return (list(pts), dict(w=w, a=a, b=b, angle=angle, lo=lo))


G["a"] = (5, 10, [stroke((0.6, 14.2), (3.5, 8), (6.5, 2.5), (8.5, 1.4), w=2.2, a=0.5, b=0.05),
                  stroke((8.4, 1.4), (9.6, 6), (11, 11.5), (12.6, 14.2), w=2.5, a=0.1, b=0.3),
                  stroke((2.5, 9.2), (6, 8.2), (10.5, 8.6), w=1.0, a=0.2, b=0.2)])
G["b"] = (1, 3, [stroke((2.5, 1.6), (7, 1.3), (11.2, 3.4), (8.5, 6.6), (5, 7.5), w=2.3, a=0.3, b=0.1),
                 stroke((4.5, 7.5), (9.5, 8.2), (12.3, 11), (8, 14.1), (1.4, 13.2), w=2.5, a=0.05, b=0.35)])
G["c"] = (9, 7, [stroke((11.5, 3.0), (8.5, 1.4), (3.0, 3.0), (0.8, 8.0), (3.0, 13.2), (8.0, 14.0), (11.0, 12.0), w=2.5, a=0.2, b=0.2)])
G["d"] = (1, 7, [stroke((6.5, 2.0), (6.8, 8.0), (5.5, 13.0), (0.5, 14.3), w=2.4, a=0.1, b=0.35),
                 stroke((1.0, 2.0), (7.0, 1.3), (12.0, 6.0), (10.5, 12.0), (6.0, 14.0), w=2.3, a=0.3, b=0.2)])
G["e"] = (9, 4, [stroke((11.0, 2.5), (7.0, 1.3), (3.0, 3.5), (4.5, 7.2), w=2.2, a=0.25, b=0.1),
                 stroke((4.5, 7.2), (0.8, 10.0), (4.0, 14.0), (9.0, 14.0), (12.5, 11.5), w=2.5, a=0.05, b=0.3),
                 stroke((4.0, 7.3), (8.5, 7.6), w=1.3, a=0.1, b=0.4)])
G["f"] = (9, 4, [stroke((1.2, 3.2), (4.0, 1.6), (8.5, 2.1), (12.6, 1.4), w=2.0, a=0.3, b=0.3),
                 stroke((4.6, 2.2), (4.9, 7.0), (4.4, 11.5), (2.2, 14.3), w=2.5, a=0.1, b=0.3),
                 stroke((2.2, 8.4), (5.5, 7.8), (9.2, 7.9), w=1.5, a=0.2, b=0.3)])
G["g"] = (9, 4, [stroke((11.0, 2.8), (7.5, 1.3), (2.5, 3.5), (0.8, 8.5), (3.5, 13.5), (8.5, 14.0), (11.5, 11.0), w=2.5, a=0.2, b=0.05),
                 stroke((7.5, 9.6), (11.0, 9.2), (12.5, 14.2), w=1.6, a=0.2, b=0.3)])
G["h"] = (5, 3, [stroke((2.5, 1.4), (3.2, 7.0), (2.8, 11.0), (1.5, 14.2), w=2.4, a=0.25, b=0.3),
                 stroke((11.0, 1.4), (10.6, 7.0), (11.0, 11.0), (12.5, 14.2), w=2.4, a=0.25, b=0.3),
                 stroke((2.5, 9.3), (7.0, 8.6), (11.0, 9.0), w=1.2, a=0.2, b=0.2)])
G["i"] = (2, 5, [stroke((1.2, 3.6), (3.0, 1.8), (6.0, 1.9), (9.8, 1.3), w=1.7, a=0.35, b=0.25),
                 stroke((6.6, 2.0), (7.0, 6.0), (6.9, 10.0), (6.5, 13.3), w=2.4, a=0.15, b=0.15),
                 stroke((3.0, 14.3), (6.0, 13.7), (9.8, 14.0), w=1.5, a=0.3, b=0.25)])
G["j"] = (3, 5, [stroke((3.0, 1.6), (6.5, 1.3), (9.5, 2.2), (9.6, 8.0), (8.0, 13.0), (4.0, 14.2), (0.5, 11.5), w=2.5, a=0.35, b=0.3)])
G["k"] = (7, 6, [stroke((3.5, 1.4), (4.0, 7.0), (3.2, 12.0), (0.5, 14.2), w=2.5, a=0.2, b=0.35),
                 stroke((12.5, 1.5), (9.0, 3.5), (4.5, 7.5), w=1.8, a=0.3, b=0.1),
                 stroke((5.0, 7.5), (7.0, 11.0), (12.5, 14.2), w=2.3, a=0.1, b=0.35)])
G["l"] = (5, 5, [stroke((4.0, 1.4), (4.3, 7.0), (3.3, 12.0), (0.5, 13.5), (3.0, 14.0), (12.5, 13.3), w=2.4, a=0.25, b=0.35)])
G["m"] = (7, 9, [stroke((0.5, 14.2), (2.0, 8.0), (3.5, 1.6), (5.5, 6.0), (6.5, 10.0), w=2.2, a=0.4, b=0.1),
                 stroke((6.5, 10.0), (8.5, 5.0), (10.5, 1.5), (11.5, 8.0), (12.5, 14.2), w=2.4, a=0.05, b=0.3)])
G["n"] = (4, 9, [stroke((2.5, 1.6), (2.5, 8.0), (1.5, 14.2), w=2.0, a=0.2, b=0.4),
                 stroke((2.5, 1.8), (6.0, 6.0), (9.0, 10.0), (11.0, 14.2), w=2.5, a=0.1, b=0.2),
                 stroke((11.0, 14.0), (11.2, 7.0), (12.0, 1.4), w=1.6, a=0.05, b=0.4)])
G["o"] = (5, 7, [stroke((9.0, 1.4), (4.0, 3.0), (2.3, 8.0), (4.0, 13.0), (8.5, 14.2), w=2.5, a=0.25, b=0.25),
                 stroke((8.0, 1.4), (11.7, 5.0), (11.7, 10.0), (8.5, 14.2), w=1.9, a=0.25, b=0.25)])
G["p"] = (7, 11, [stroke((3.5, 1.8), (3.9, 7.0), (3.3, 12.0), (0.4, 14.3), w=2.5, a=0.2, b=0.35),
                  stroke((1.5, 2.8), (6.0, 1.4), (10.5, 2.2), (12.0, 5.0), (9.5, 8.0), (5.5, 8.6), (3.6, 7.8), w=1.9, a=0.3, b=0.05, lo=0.45)])
G["q"] = (4, 5, [stroke((8.0, 1.4), (3.5, 2.8), (1.4, 7.5), (3.5, 12.0), (7.0, 12.5), w=2.5, a=0.25, b=0.15),
                 stroke((7.0, 1.4), (11.3, 4.5), (11.0, 9.5), (7.5, 12.5), w=1.9, a=0.25, b=0.1),
                 stroke((6.0, 10.0), (9.0, 12.8), (12.5, 14.2), w=1.8, a=0.2, b=0.35)])
G["r"] = (4, 11, [stroke((2.8, 2.6), (3.1, 8.0), (2.5, 12.5), (0.4, 14.3), w=2.4, a=0.2, b=0.3),
                  stroke((1.2, 3.6), (6.0, 2.4), (10.5, 3.0), (11.6, 5.5), (9.0, 8.0), (4.0, 8.4), w=1.8, a=0.3, b=0.05, lo=0.45),
                  stroke((6.5, 8.3), (9.3, 10.2), (11.0, 12.8), (12.6, 14.3), w=2.2, a=0.05, b=0.35)])
G["s"] = (8, 4, [stroke((11.5, 2.5), (7.5, 1.3), (2.5, 2.5), (2.5, 6.0), (7.0, 7.8), (11.5, 10.0), (9.5, 13.8), (4.0, 14.2), (0.5, 12.0), w=2.4, a=0.2, b=0.2)])
G["t"] = (1, 7, [stroke((0.4, 3.2), (3.5, 1.5), (8.0, 2.3), (12.6, 1.4), w=1.9, a=0.3, b=0.3),
                 stroke((7.6, 2.4), (7.3, 7.0), (7.6, 11.5), (9.0, 14.3), w=2.5, a=0.1, b=0.2)])
G["u"] = (5, 5, [stroke((1.0, 1.6), (2.3, 4.0), (2.5, 10.0), (5.5, 14.2), (9.5, 12.5), (11.0, 8.0), w=2.5, a=0.25, b=0.1),
                 stroke((11.0, 1.4), (10.8, 8.0), (11.3, 12.8), (13.5, 14.2), w=2.0, a=0.2, b=0.35)])
G["v"] = (4, 3, [stroke((0.5, 2.5), (2.5, 4.0), (5.0, 9.5), (6.5, 14.2), w=2.5, a=0.2, b=0.1),
                 stroke((6.5, 14.2), (9.0, 7.0), (12.5, 2.5), w=1.5, a=0.05, b=0.35)])
G["w"] = (2, 3, [stroke((0.5, 1.6), (1.5, 8.0), (3.0, 14.2), w=2.3, a=0.2, b=0.1),
                 stroke((3.0, 14.2), (5.5, 9.0), (7.0, 6.5), w=1.4, a=0.05, b=0.2),
                 stroke((7.0, 6.5), (8.3, 10.0), (9.5, 14.2), (11.5, 7.0), (12.5, 1.5), w=2.3, a=0.1, b=0.35)])
G["x"] = (1, 7, [stroke((1.5, 1.6), (5.0, 5.0), (8.5, 10.0), (12.5, 14.2), w=2.5, a=0.25, b=0.3),
                 stroke((12.5, 1.5), (9.0, 5.0), (5.0, 10.0), (1.5, 14.2), w=1.7, a=0.3, b=0.3)])
G["y"] = (10, 9, [stroke((0.5, 1.6), (3.5, 4.5), (6.5, 8.5), w=2.3, a=0.25, b=0.05),
                  stroke((12.5, 1.5), (10.0, 4.5), (7.0, 9.0), (6.5, 12.5), (8.0, 14.2), (10.0, 13.5), w=2.4, a=0.3, b=0.2)])
G["z"] = (2, 4, [stroke((1.0, 2.5), (6.0, 1.3), (12.5, 1.8), w=1.8, a=0.3, b=0.1),
                 stroke((12.0, 2.0), (7.0, 7.5), (1.5, 13.2), w=2.5, a=0.1, b=0.1),
                 stroke((0.5, 13.5), (6.0, 13.4), (12.5, 14.2), w=1.8, a=0.1, b=0.3)])
G["1"] = (5, 7, [stroke((1.2, 6.0), (5.0, 3.5), (10.2, 1.4), w=1.1, a=0.35, b=0.05),
                 stroke((10.4, 1.5), (10.8, 7.0), (10.6, 11.0), (11.8, 14.3), w=2.5, a=0.1, b=0.25)])
G["2"] = (2, 5, [stroke((0.5, 4.5), (3.0, 1.8), (8.0, 1.4), (11.5, 4.5), (8.0, 9.0), (1.5, 13.3), w=2.4, a=0.25, b=0.05),
                 stroke((1.0, 13.5), (6.5, 13.2), (12.5, 14.2), w=1.9, a=0.05, b=0.3)])
G["3"] = (1, 3, [stroke((1.0, 2.6), (6.0, 1.3), (11.0, 3.2), (9.0, 6.5), (5.5, 7.5), w=2.3, a=0.3, b=0.1),
                 stroke((5.5, 7.5), (10.5, 8.5), (12.3, 11.5), (8.0, 14.1), (0.5, 12.8), w=2.5, a=0.05, b=0.35)])
G["4"] = (6, 2, [stroke((5.5, 1.4), (3.5, 6.0), (1.4, 10.0), w=2.1, a=0.3, b=0.05),
                 stroke((1.4, 10.0), (7.0, 9.5), (12.5, 10.0), w=1.6, a=0.05, b=0.3),
                 stroke((11.3, 1.4), (10.8, 8.0), (10.0, 14.2), w=2.5, a=0.3, b=0.3)])
G["5"] = (4, 9, [stroke((4.0, 2.6), (8.0, 2.3), (12.5, 2.4), w=1.6, a=0.1, b=0.3),
                 stroke((4.0, 2.6), (3.5, 5.5), (3.3, 7.8), w=2.0, a=0.1, b=0.1),
                 stroke((3.3, 7.8), (8.5, 7.2), (12.0, 10.5), (8.5, 14.2), (0.5, 12.5), w=2.5, a=0.1, b=0.35)])
G["6"] = (7, 4, [stroke((11.5, 3.5), (8.0, 2.3), (3.0, 5.0), (1.5, 10.0), (4.5, 14.2), (10.0, 13.5), (11.5, 10.0), (8.0, 8.0), (3.0, 9.5), w=2.4, a=0.25, b=0.3)])
G["7"] = (3, 4, [stroke((1.5, 3.0), (6.0, 2.3), (12.5, 2.6), w=1.9, a=0.3, b=0.05),
                 stroke((12.4, 2.6), (8.5, 7.0), (5.5, 14.2), w=2.5, a=0.05, b=0.3)])
G["8"] = (5, 10, [stroke((10.5, 3.5), (6.5, 2.3), (2.5, 4.5), (5.0, 7.5), (10.0, 9.5), (10.0, 13.5), (5.5, 14.2), (1.5, 12.0), (4.0, 9.0), (8.5, 7.0), (11.0, 5.0), w=2.3, a=0.2, b=0.25)])
G["9"] = (3, 9, [stroke((10.5, 6.0), (7.0, 7.8), (2.0, 6.5), (2.5, 3.0), (7.0, 2.3), (11.5, 5.5), (11.0, 10.5), (7.5, 14.2), (1.0, 13.0), w=2.4, a=0.25, b=0.3)])
G["0"] = (5, 6, [stroke((7.5, 1.4), (3.5, 4.0), (2.4, 8.5), (4.5, 13.0), (8.0, 14.2), w=2.4, a=0.2, b=0.25),
                 stroke((7.0, 1.4), (11.7, 5.0), (11.5, 11.0), (8.0, 14.2), w=1.8, a=0.2, b=0.25)])


def catmull(pts, n=60):
    p = [pts[0]] + pts + [pts[-1]]
    out = []
    for i in range(1, len(p) - 2):
        p0, p1, p2, p3 = p[i - 1], p[i], p[i + 1], p[i + 2]
        for k in range(n):
            t = k / n
            t2, t3 = t * t, t * t * t
            out.append(tuple(0.5 * (2 * p1[j] + (-p0[j] + p2[j]) * t + (2 * p0[j] - 5 * p1[j] + 4 * p2[j] - p3[j]) * t2
                                    + (-p0[j] + 3 * p1[j] - 3 * p2[j] + p3[j]) * t3) for j in range(2)))
    out.append(pts[-1])
    return out


def smooth(x):
    x = max(0.0, min(1.0, x))
    return x * x * (3 - 2 * x)


def rasterise(strokes):
    S = 5
    best = [[None] * W for _ in range(H)]  # per pixel: list of (u, width) per covered sample
    cover = [[0] * W for _ in range(H)]
    shade = [[0.0] * W for _ in range(H)]
    widest = [[0.0] * W for _ in range(H)]
    for pts, o in strokes:
        path = catmull(pts)
        ang = math.radians(o["angle"])
        nx, ny = math.cos(ang), -math.sin(ang)
        n = len(path)
        stamps = []
        for i, (x, y) in enumerate(path):
            t = i / (n - 1)
            taper = o["lo"] + (1 - o["lo"]) * min(smooth(t / o["a"]) if o["a"] > 0 else 1,
                                                     smooth((1 - t) / o["b"]) if o["b"] > 0 else 1)
            h = o["w"] * taper
            j = min(i + 1, n - 1)
            i0 = max(i - 1, 0)
            dx, dy = path[j][0] - path[i0][0], path[j][1] - path[i0][1]
            dl = math.hypot(dx, dy) or 1
            eff = 2 * h * abs(dx / dl * ny - dy / dl * nx)
            stamps.append((x, y, h, eff))
        for r in range(H):
            for c in range(W):
                got = 0
                centre = None
                for sy in range(S):
                    for sx in range(S):
                        qx, qy = c + (sx + 0.5) / S, r + (sy + 0.5) / S
                        for (x, y, h, eff) in stamps:
                            px, py = qx - x, qy - y
                            if abs(-px * ny + py * nx) <= 0.45 and abs(px * nx + py * ny) <= h:
                                got += 1
                                break
                qx, qy = c + 0.5, r + 0.5
                for (x, y, h, eff) in stamps:
                    px, py = qx - x, qy - y
                    along = px * nx + py * ny
                    if abs(-px * ny + py * nx) <= 0.5 and abs(along) <= h + 0.3:
                        u = min(1.0, abs(along) / max(h, 0.5))
                        if centre is None or u < centre[0]:
                            centre = (u, eff)
                f = got / (S * S)
                cover[r][c] = max(cover[r][c], f)
                if centre is not None:
                    sh = (1 - centre[0]) * min(1.0, f * 1.4)
                    if sh > shade[r][c]:
                        shade[r][c] = sh
                        widest[r][c] = centre[1]
    grid = [[0] * W for _ in range(H)]
    for r in range(H):
        for c in range(W):
            if cover[r][c] >= 0.3:
                grid[r][c] = 9 + min(4, int(shade[r][c] * 5.0))
    # Shade by depth inside the stroke as well: the edge stays dark, only
    # pixels two or three in from both sides reach the bright core.
    depth = [[0] * W for _ in range(H)]
    for r in range(H):
        for c in range(W):
            if grid[r][c]:
                depth[r][c] = 99
    changed = True
    while changed:
        changed = False
        for r in range(H):
            for c in range(W):
                if not grid[r][c]:
                    continue
                best = 1
                nb = []
                for dr, dc in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                    rr, cc = r + dr, c + dc
                    nb.append(depth[rr][cc] if 0 <= rr < H and 0 <= cc < W else 0)
                d = min(nb) + 1
                if d < depth[r][c]:
                    depth[r][c] = d
                    changed = True
    for r in range(H):
        for c in range(W):
            if not grid[r][c]:
                continue
            d = depth[r][c]
            v = 9 + int(shade[r][c] * 4.99)
            v = min(v, (10, 12, 13)[min(d, 3) - 1])
            v = max(v, (9, 11, 12)[min(d, 3) - 1])
            grid[r][c] = v
    # Hairlines read better a step brighter than a bare edge.
    def at(r, c):
        return grid[r][c] if 0 <= r < H and 0 <= c < W else 0
    thin = [(r, c) for r in range(H) for c in range(W)
            if grid[r][c] and ((not at(r, c - 1) and not at(r, c + 1)) or (not at(r - 1, c) and not at(r + 1, c)))]
    for r, c in thin:
        grid[r][c] = max(grid[r][c], 11 if shade[r][c] >= 0.3 else 10)
    return grid, widest, shade


def highlight(grid, widest, shade):
    cands = []
    for r in range(1, H - 1):
        for c in range(1, W - 1):
            if grid[r][c] >= 12 and all(grid[r + dr][c + dc] >= 9 for dr, dc in ((1, 0), (-1, 0), (0, 1), (0, -1))):
                cands.append((grid[r][c] + widest[r][c] + shade[r][c], r, c))
    cands.sort(reverse=True)
    for i, (_, r, c) in enumerate(cands[:5]):
        grid[r][c] = 15 if i < 2 else 14


def transformed(strokes, m):
    ax, bx, ay, by = m
    return [([(ax * x + bx, ay * y + by) for x, y in pts], o) for pts, o in strokes]


def draft(name, m=(1, 0, 1, 0)):
    bc, br, strokes = G[name]
    grid, widest, shade = rasterise(transformed(strokes, m))
    for c in range(W):
        grid[0][c] = 0
    if name != "u":
        for r in range(H):
            grid[r][13] = 0
    for i in range(5):
        for j in range(5):
            ch = BALL[i][j]
            r, c = br + i, bc + j
            if ch != "." and r < H and c < 13:
                if name == "8" and grid[r][c]:
                    continue
                grid[r][c] = int(ch)
    if name in ("l", "2"):
        grid[br + 5][bc + 2] = 7
        if name == "l":
            grid[br + 2][bc + 5] = 7
    highlight(grid, widest, shade)
    return grid


def text(grid):
    return "\n".join("".join("." if v == 0 else "%x" % v for v in row) for row in grid)




# Grids drawn or finished by hand; a bare --write leaves them alone.
HAND_FINISHED = {"a", "b", "d", "i", "k", "l", "p", "t"}


def write_all(directory):
    """Writes every letter and digit draft; prints where the ink bounds miss."""
    import re
    bounds = {}
    for line in open("src/text/glyph_placement.h"):
        m = re.match(r"\s*\{(-?\d+), (-?\d+), (-?\d+), (-?\d+),.*//\s*(\S+)", line)
        if m:
            bounds[m.group(5)] = tuple(int(m.group(i)) for i in range(1, 5))
    names = sys.argv[3:] or [n for n in G if n not in HAND_FINISHED]
    for name in names:
        want = bounds[name]
        m = [1.0, 0.0, 1.0, 0.0]
        for attempt in range(5):
            grid = draft(name, m)
            cols = [c for r in range(H) for c in range(W) if grid[r][c] >= 8]
            rows = [r for r in range(H) for c in range(W) if grid[r][c] >= 8]
            got = (min(cols), max(cols), min(rows), max(rows))
            if got == want:
                break
            # Stretch the skeleton so its ink lands on the wanted bounds.
            sx = (want[1] - want[0] + 0.6) / (got[1] - got[0] + 0.6)
            sy = (want[3] - want[2] + 0.6) / (got[3] - got[2] + 0.6)
            cx0, cy0 = got[0] + 0.5, got[2] + 0.5
            m = [m[0] * sx, (m[1] - cx0) * sx + cx0 + (want[0] - got[0]) * 1.0 + (0 if True else 0),
                 m[2] * sy, (m[3] - cy0) * sy + cy0 + (want[2] - got[2])]
        cols = [c for r in range(H) for c in range(W) if grid[r][c]]
        rows = [r for r in range(H) for c in range(W) if grid[r][c]]
        got = (min(cols), max(cols), min(rows), max(rows))
        if got != bounds[name]:
            print(name, "ink", got, "wanted", bounds[name])
        with open("%s/%s.txt" % (directory, name), "w") as f:
            f.write("# %s: '.' transparent, 2..7 ball, 9..f stroke greys\n" % name)
            f.write(text(grid) + "\n")


if __name__ == "__main__" and sys.argv[1:2] != ["--preview"]:
    if sys.argv[1:2] == ["--write"]:
        write_all(sys.argv[2])
    else:
        for name in sys.argv[1:]:
            print("# " + name)
            print(text(draft(name)))


ORDER = list("abcdefghijklmnopqrstuvwxyz1234567890") + ["star", "space", "blank"]
COLOURS = {2: (12, 44, 40), 3: (8, 40, 40), 4: (8, 28, 36), 5: (4, 24, 32), 6: (0, 4, 28), 7: (0, 8, 24),
           8: (4, 4, 4), 9: (12, 12, 12), 10: (20, 20, 20), 11: (28, 28, 28), 12: (36, 36, 36),
           13: (44, 44, 44), 14: (52, 52, 52), 15: (60, 60, 60)}


def read_grid(path):
    rows = [l.rstrip("\n") for l in open(path) if l.strip() and not l.startswith("#")]
    return [[0 if ch == "." else int(ch, 16) for ch in row] for row in rows]


def preview(directory, out, zoom=4):
    """Draws the grids of a directory (even broken ones) into a PNG."""
    import struct
    import zlib
    grids = {n: read_grid("%s/%s.txt" % (directory, n)) for n in ORDER}
    pw, ph = 320, 130
    pic = [[0] * pw for _ in range(ph)]
    for k, n in enumerate(ORDER):
        x0, y0 = 12 + (k % 13) * 20, 6 + (k // 13) * 20
        for r, row in enumerate(grids[n]):
            for c, v in enumerate(row):
                if v:
                    pic[y0 + r][x0 + c] = v
    for i, line in enumerate(["abcdefghijklm", "nopqrstuvwxyz", "1234567890 .", " .message networks."]):
        for j, ch in enumerate(line):
            n = "star" if ch == "." else "space" if ch == " " else ch
            for r, row in enumerate(grids[n]):
                for c, v in enumerate(row):
                    if v:
                        pic[68 + 15 * i + r][14 + 14 * j + c] = v
    raw = b""
    for y in range(ph * zoom):
        line = bytearray([0])
        for x in range(pw * zoom):
            v = pic[y // zoom][x // zoom]
            r, g, b = COLOURS.get(v, (0, 0, 0))
            line += bytes(((r << 2) | (r >> 4), (g << 2) | (g >> 4), (b << 2) | (b >> 4)))
        raw += bytes(line)

    def chunk(t, d):
        return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", pw * zoom, ph * zoom, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b"")
    open(out, "wb").write(png)


if __name__ == "__main__" and sys.argv[1:2] == ["--preview"]:
    preview(sys.argv[2], sys.argv[3])
