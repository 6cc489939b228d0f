#!/usr/bin/env python3
"""Writes src/core/effects/star_position_table.cpp, the starfield's table of new
star positions (one eighth of a new star's x or y per entry).

The 400 entries are the integers of -210..209 whose magnitude is 10 or more,
all but 189. The rows the starfield's behaviour rests on are fixed (the first
stars, the entries read around the index wraps); the rest is shuffled with a
fixed seed so that the table is the same on every run of this script.

Only the even entries are ever read, so the even and the odd entries are
spread over the range each on their own: in sorted order every run of 20
values gives 10 to the even entries, the even values fall into 20 bands of 10,
and every aligned group of 20 even entries (and of 20 odd entries) takes one
value from each band. However few stars in a row one looks at, they come from
all over the range.

Run it from the repository's root; it prints nothing and rewrites the file.
"""
import random
import sys

SEED = 19931207
ENTRIES = 400
GROUP = 20  # entries of one parity per group, and bands per parity
LEFT_OUT = 189

# entry: value, for every row whose value the starfield's behaviour shows.
FIXED = {
    0: -35,
    2: -106,
    30: 139,
    32: 156,
    34: -167,
    198: 13,
    200: -145,
    202: 83,
    228: 140,
    230: 203,
    232: 164,
    396: 157,
    398: 28,
}
# The even entries run from -209 to 209; -210 is left to an odd entry.
MUST_BE_EVEN = set(FIXED.values()) | {-209, 209}
MUST_BE_ODD = {-210}


def candidates():
    return [v for v in range(-210, 210) if abs(v) >= 10 and v != LEFT_OUT]


def split_by_parity(rng, values):
    """Chooses 200 values for the even entries, 10 out of every 20 in sorted order."""
    even, odd = [], []
    for start in range(0, len(values), GROUP):
        run = values[start:start + GROUP]
        forced_even = [v for v in run if v in MUST_BE_EVEN]
        forced_odd = [v for v in run if v in MUST_BE_ODD]
        free = [v for v in run if v not in MUST_BE_EVEN and v not in MUST_BE_ODD]
        rng.shuffle(free)
        need = GROUP // 2 - len(forced_even)
        if need < 0 or need > len(free):
            return None
        even += forced_even + free[:need]
        odd += forced_odd + free[need:]
    return sorted(even), sorted(odd)


def arrange(rng, values, fixed):
    """Orders 200 values so that each group of 20 holds one value of each band.

    fixed maps a position (0..199) to the value it must hold."""
    bands = [values[b * 10:(b + 1) * 10] for b in range(GROUP)]
    band_of = {v: b for b, band in enumerate(bands) for v in band}
    placed = {}
    for position, value in fixed.items():
        placed[position] = value
    # Hand out each band's remaining values to the groups that lack one.
    for b, band in enumerate(bands):
        taken = {p // GROUP for p, v in placed.items() if band_of[v] == b}
        if len(taken) != sum(1 for v in placed.values() if band_of[v] == b):
            return None  # two fixed values of one band in one group
        rest = [v for v in band if v not in placed.values()]
        rng.shuffle(rest)
        groups = [g for g in range(len(values) // GROUP) if g not in taken]
        for g, v in zip(groups, rest):
            free = [p for p in range(g * GROUP, (g + 1) * GROUP) if p not in placed]
            placed[rng.choice(free)] = v
    if len(placed) != len(values):
        return None
    return [placed[p] for p in range(len(values))]


def build(rng):
    split = split_by_parity(rng, candidates())
    if split is None:
        return None
    even, odd = split
    even_order = arrange(rng, even, {e // 2: v for e, v in FIXED.items()})
    odd_order = arrange(rng, odd, {})
    if even_order is None or odd_order is None:
        return None
    table = [0] * ENTRIES
    table[0::2] = even_order
    table[1::2] = odd_order
    return table


def main():
    rng = random.Random(SEED)
    for _ in range(1000):
        table = build(rng)
        if table is not None:
            break
    else:
        sys.exit("make_star_position_table: no arrangement found")
    assert all(table[e] == v for e, v in FIXED.items())
    assert sorted(table) == candidates()

    lines = [
        "// Written by tools/make_star_position_table.py (seed %d); do not edit." % SEED,
        "// One eighth of a new star's x or y per entry: the integers of -210..209 of",
        "// magnitude 10 or more but 189, shuffled so that every few consecutive",
        "// stars come from all over the range. Only the even entries are read.",
        '#include "effects/starfield.h"',
        "",
        "namespace vexil {",
        "",
        "const std::array<std::int16_t, 400> StarPositionTable{",
    ]
    for row in range(0, ENTRIES, 10):
        cells = " ".join("%4d," % v for v in table[row:row + 10])
        lines.append("    %s  // %d" % (cells, row))
    lines += ["};", "", "}  // namespace vexil", ""]
    with open("src/core/effects/star_position_table.cpp", "w") as out:
        out.write("\n".join(lines))


if __name__ == "__main__":
    main()
