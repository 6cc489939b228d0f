#!/usr/bin/env python3
"""Holds every #include of src/ to the rooms of docs/architecture.md.

The doc's table of rooms names each room's folders and what it stands on; a
source may include headers of its own room and of the rooms below it (those it
stands on, and what they stand on), and nothing else: no include runs up a
floor or sideways. Each include that crosses that rule is printed as
FILE:LINE: ROOM includes HEADER of ROOM, and the exit status is 1.

Usage: tools/check-includes.py [ROOT]     (ROOT: the checkout, by default this one)
"""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
doc = (root / "docs/architecture.md").read_text()
table = doc.split("## The rooms", 1)[1].split("\n## ", 1)[0]

rooms = {}  # folder -> room (the first folder of its row)
stands = {}  # room -> the words of its "stands on" column
for line in table.splitlines():
    cells = [c.strip() for c in line.strip().strip("|").split("|")]
    folders = re.findall(r"`(src(?:/[^`]*)?)`", cells[0]) if len(cells) == 4 else []
    if not folders:
        continue
    for folder in folders:
        rooms[folder] = folders[0]
    stands[folders[0]] = cells[3]

def room_of(path):
    """The room of a path under src/, by its longest folder."""
    best = None
    for folder in rooms:
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return rooms[best] if best else None

def name_of(room):
    return room.rsplit("/", 1)[-1] if room != rooms.get("src/intro") else "core"

def stood_on(room):
    """The rooms its "stands on" column names."""
    words = stands[room]
    if "every room above" in words:
        return set(stands)
    named = set()
    for other in stands:
        name = "the command line" if other == "src/host" else name_of(other)
        if other != room and re.search(r"(?<![\w-])" + re.escape(name) + r"(?![\w-])", words):
            named.add(other)
    return named

def allowed(room):
    """Its own room and every one below it: a room stands on what its rooms stand on."""
    ok, todo = {room}, [room]
    while todo:
        for other in stood_on(todo.pop()):
            if other not in ok:
                ok.add(other)
                todo.append(other)
    return ok

failures = []
for source in sorted((root / "src").rglob("*")):
    if source.suffix not in (".h", ".cpp") or not source.is_file():
        continue
    path = source.relative_to(root).as_posix()
    room = room_of(path)
    if room is None:
        failures.append(f"{path}: in no room of docs/architecture.md")
        continue
    for number, text in enumerate(source.read_text(errors="replace").splitlines(), 1):
        m = re.match(r'\s*#\s*include\s+"([^"]+)"', text)
        if not m or not (root / "src" / m.group(1)).is_file():
            continue  # a header of the standard library, a library's or the tests'
        target = room_of("src/" + m.group(1))
        if target not in allowed(room):
            failures.append(f"{path}:{number}: {room} includes {m.group(1)} of {target}")

for failure in failures:
    print(failure)
if failures:
    print(f"check-includes: {len(failures)} include(s) cross the rooms of docs/architecture.md", file=sys.stderr)
    sys.exit(1)
print("check-includes: every include keeps to the rooms of docs/architecture.md")
