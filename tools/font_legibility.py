#!/usr/bin/python3
"""How well the font reads, as an OCR engine's figure beside a plain font's.

Sets every page of the intro and the end screen as the typewriter does (14 x 15
pitch, lines of 15 rows, the first character at x = 14) from the glyph grids
in a font folder, through the intro's palette on black, upscales it five
times as the 1600 x 1200 video does, and asks tesseract to read it. The same
words set in a plain monospace system font, scaled to the same cap height
(14 pixels) in the same cells, are the ceiling. Then every letter and digit
is set alone among random company, line after line, and counted as read or
not: once among its own kind (a letter among letters, a digit among digits,
as the pages set them) and once among letters and digits mixed. In mixed
company the engine guesses O for 0, S for 5 and I or L for 1 even in the
plain font, so the figure among its own kind is the one that judges a glyph.

    tools/font_legibility.py [FONT_DIR] [--trials N] [--seed N] [--keep DIR]

FONT_DIR defaults to data/font beside this script; point it at another
checkout's data/font to measure that font. Needs tesseract-ocr and
python3-pil (Debian packages). A tool for judging the artwork, not a test:
the engine's exact output varies between its versions.
"""
import argparse
import difflib
import os
import random
import re
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
CELL_W, CELL_H, ZOOM = 14, 15, 5
LETTERS, DIGITS = "abcdefghijklmnopqrstuvwxyz", "1234567890"
ALPHABET = LETTERS + DIGITS
# The palette's greys and teals for font values 2..15 (6-bit components).
COLOURS = {2: (12, 44, 40), 3: (8, 40, 40), 4: (8, 28, 36), 5: (4, 24, 32), 6: (0, 4, 28), 7: (0, 8, 24),
           8: (4, 4, 4), 9: (12, 12, 12), 10: (20, 20, 20), 11: (28, 28, 28), 12: (36, 36, 36),
           13: (44, 44, 44), 14: (52, 52, 52), 15: (60, 60, 60)}
PLAIN_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf"


def widen(v):
    return (v << 2) | (v >> 4)


def without_balls(glyphs):
    """The shapes alone: a reader tells the teal ball from the grey strokes by
    its colour, an engine does not, so the glyphs are also read without it."""
    return {ch: [[0 if 2 <= v <= 7 else v for v in row] for row in g] for ch, g in glyphs.items()}


def read_font(directory):
    names = {c: c for c in ALPHABET}
    names["."] = "star"
    glyphs = {}
    for ch, name in names.items():
        rows = [line.rstrip("\n") for line in open(os.path.join(directory, name + ".txt"))
                if line.strip() and not line.startswith("#")]
        glyphs[ch] = [[0 if p == "." else int(p, 16) for p in row] for row in rows]
    return glyphs


def intro_texts():
    """The pages and the end screen as lists of lines, from the intro's source."""
    source = open(os.path.join(ROOT, "src/core/text/intro_texts.h")).read()
    board = open(os.path.join(ROOT, "src/core/intro/board_settings.h")).read()
    number = re.search(r'kBoardTelephone = "([^"]*)"', board).group(1)
    phone = [" "] * 21
    for f, t in zip((1, 2, 3, 5, 6, 7, 9, 10, 11, 12), (4, 5, 6, 8, 9, 10, 12, 13, 14, 15)):
        phone[t] = number[f]
    phone = "".join(phone)

    def stream(function):
        body = source[source.index(function):]
        body = body[:body.index("\n}\n")]
        pages, lines = [], []
        for m in re.finditer(r'\.line\("([^"]*)"\)|\.line\(std::string_view\(kTelephoneLine|\.endOf(Page|Text)\(\)', body):
            if m.group(0).startswith(".endOf"):
                pages.append(lines)
                lines = []
            else:
                lines.append(m.group(1) if m.group(1) is not None else phone)
        return pages

    return stream("buildIntroPages()"), stream("buildEndScreenText()")


def set_lines(lines, draw_cell):
    """A picture of the lines at the typewriter's pitch, upscaled. The star
    that stands for "." is no word and left out, so the engine is not asked
    to spell it in letters."""
    width = 320
    height = CELL_H * (len(lines) + 1)
    img = Image.new("RGB", (width, height), (0, 0, 0))
    for row, line in enumerate(lines):
        for col, ch in enumerate(line):
            x = CELL_W * (col + 1)
            if x + CELL_W > width:
                break
            if ch != ".":
                draw_cell(img, ch, x, CELL_H * row + 7)
    return img.resize((width * ZOOM, height * ZOOM), Image.NEAREST)


def font_cell(glyphs):
    def draw(img, ch, x, y):
        g = glyphs.get(ch)
        if not g:
            return
        px = img.load()
        for r, row in enumerate(g):
            for c, v in enumerate(row):
                if v:
                    px[x + c, y + r] = tuple(widen(k) for k in COLOURS[v])
    return draw


def plain_cell():
    # The size whose capitals stand 14 pixels tall, like rows 1..14 of a cell.
    size = 10
    while True:
        f = ImageFont.truetype(PLAIN_FONT, size + 1)
        box = f.getbbox("H")
        if box[3] - box[1] > 14:
            break
        size += 1
    font = ImageFont.truetype(PLAIN_FONT, size)
    top = font.getbbox("H")[1]
    grey = tuple(widen(k) for k in COLOURS[12])

    def draw(img, ch, x, y):
        if ch.strip() == "":
            return
        d = ImageDraw.Draw(img)
        ch = ch.upper()
        w = font.getlength(ch)
        d.text((x + (13 - w) / 2, y + 1 - top), ch, font=font, fill=grey)
    return draw


# One engine thread per call: the calls already run side by side, and its own
# threads cost fifty times the time on a busy machine.
ENGINE_ENV = dict(os.environ, OMP_THREAD_LIMIT="1")


def ocr(img, keep=None, name=None, alphabet=ALPHABET):
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "page.png")
        img.save(path)
        if keep:
            img.save(os.path.join(keep, name + ".png"))
        out = subprocess.run(["tesseract", path, "stdout", "--psm", "6", "-c",
                              "tessedit_char_whitelist=" + alphabet.upper()],
                             capture_output=True, text=True, check=True, env=ENGINE_ENV).stdout
    return out


def letters(text):
    return [c for c in text.upper() if c.isalnum()]


def accuracy(expected, got):
    e, g = letters(expected), letters(got)
    m = difflib.SequenceMatcher(None, e, g, autojunk=False)
    same = sum(b.size for b in m.get_matching_blocks())
    return same, len(e)


def binarised(img):
    return img.convert("L").point(lambda v: 255 if v >= 64 else 0).convert("RGB")


def pages_score(pictures, keep, label):
    same = total = 0
    for i, (img, text) in enumerate(pictures):
        s, t = accuracy(text, ocr(img, keep, "%s-%02d" % (label, i)))
        same += s
        total += t
    return 100.0 * same / total


def single_glyph(draw, trials, seed, own_kind, workers=os.cpu_count() or 4):
    rng = random.Random(seed)
    jobs = []
    for ch in ALPHABET:
        pool = (DIGITS if ch.isdigit() else LETTERS) if own_kind else ALPHABET
        for _ in range(trials):
            company = [rng.choice(pool) for _ in range(8)]
            line = "".join(company[:4]) + ch + "".join(company[4:])
            jobs.append((ch, line))

    def run(job):
        ch, line = job
        got = letters(ocr(set_lines([line], draw)))
        want = letters(line)
        m = difflib.SequenceMatcher(None, want, got, autojunk=False)
        for tag, a0, a1, b0, b1 in m.get_opcodes():
            if a0 <= 4 < a1:
                return ch, tag == "equal"
        return ch, False

    right = {ch: 0 for ch in ALPHABET}
    with ThreadPoolExecutor(workers) as pool:
        for ch, ok in pool.map(run, jobs):
            right[ch] += ok
    return {ch: 100.0 * n / trials for ch, n in right.items()}


def main():
    parser = argparse.ArgumentParser(description="OCR legibility of the font against a plain font")
    parser.add_argument("font", nargs="?", default=os.path.join(ROOT, "data/font"))
    parser.add_argument("--trials", type=int, default=40, help="specimens per glyph (40)")
    parser.add_argument("--seed", type=int, default=12, help="seed of the random company (12)")
    parser.add_argument("--keep", help="write the pictures read into this folder")
    parser.add_argument("--pages-only", action="store_true", help="read the pages and the number, not single glyphs")
    args = parser.parse_args()
    if args.keep:
        os.makedirs(args.keep, exist_ok=True)
    try:
        glyphs = read_font(args.font)
    except (OSError, ValueError) as e:
        sys.exit("font_legibility: %s" % e)
    pages, end = intro_texts()
    texts = ["\n".join(p) for p in pages + end]
    drawings = (("font", font_cell(glyphs)), ("font without balls", font_cell(without_balls(glyphs))),
                ("plain", plain_cell()))
    for label, draw in drawings:
        pictures = [(set_lines(p, draw), t) for p, t in zip(pages + end, texts)]
        tag = label.replace(" ", "-")
        shown = pages_score(pictures, args.keep, tag)
        flat = pages_score([(binarised(i), t) for i, t in pictures], args.keep, tag + "-bin")
        print("pages and end screen, characters read, %s: %.1f%% (binarised %.1f%%)" % (label, shown, flat))
    print("telephone number on the first page: %s; shapes alone: %s; plain: %s" % (
        telephone_check(pages[0], font_cell(glyphs)), telephone_check(pages[0], font_cell(without_balls(glyphs))),
        telephone_check(pages[0], plain_cell())))
    print("spacing on the pages and the end screen: %s" % spacing(glyphs, pages + end))
    if args.pages_only:
        return
    for company, own_kind in (("its own kind", True), ("letters and digits", False)):
        for label, draw in drawings:
            single = single_glyph(draw, args.trials, args.seed, own_kind)
            mean = sum(single.values()) / len(single)
            worst = sorted(single.items(), key=lambda kv: kv[1])[:8]
            print("single glyphs among %s, %s: mean %.1f%%, below 80%%: %s; worst %s" % (
                company, label, mean, "".join(c for c, v in single.items() if v < 80) or "none",
                " ".join("%s %.0f%%" % kv for kv in worst)))


def pair_gap(left, right):
    """The mean white gap between two glyphs set side by side at the pitch,
    over the rows where both have a stroke (the balls are ink here too)."""
    gaps = []
    for a, b in zip(left, right):
        ink_a = [c for c, v in enumerate(a) if v]
        ink_b = [c for c, v in enumerate(b) if v]
        if ink_a and ink_b:
            gaps.append(CELL_W - max(ink_a) - 1 + min(ink_b))
    return sum(gaps) / len(gaps) if gaps else None


def spacing(glyphs, pages):
    """The rhythm of the pages: every neighbouring pair of letters or digits
    they set and its mean gap, the tightest and the loosest."""
    pairs = set()
    for page in pages:
        for line in page:
            for a, b in zip(line, line[1:]):
                if a.isalnum() and b.isalnum():
                    pairs.add((a, b))
    gaps = sorted((pair_gap(glyphs[a], glyphs[b]), a + b) for a, b in pairs)
    gaps = [(g, p) for g, p in gaps if g is not None]
    outside = [p.upper() for g, p in gaps if g < 3 or g > 9]
    return "mean gap %.1f..%.1f pixels (%s .. %s); %d of %d pairs under 3 or over 9%s" % (
        gaps[0][0], gaps[-1][0], gaps[0][1].upper(), gaps[-1][1].upper(), len(outside), len(gaps),
        (": " + " ".join(outside)) if outside else "")


def telephone_check(page, draw):
    """The board's number is the one line a caller must read exactly: the
    line alone, read as a number is read (digits only, so an O cannot stand
    for a 0), beside the digits it holds."""
    line = next(l for l in page if sum(c.isdigit() for c in l) >= 7)
    want = "".join(c for c in line if c.isdigit())
    got = "".join(c for c in ocr(set_lines([line], draw), alphabet=DIGITS) if c.isalnum())
    return "%s (%s, wanted %s)" % ("read exactly" if got == want else "MISREAD", got or "nothing", want)

if __name__ == "__main__":
    main()
