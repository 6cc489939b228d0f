#!/usr/bin/env python3
"""Holds every #include of src/ to the rooms of docs/architecture.md.

The doc's table of rooms names each room's folder and the rooms it stands on.
A room's public headers are those under its include/ (and its settings/, the
plain data the command line fills); every other header of the room is its
own, beside its sources. Each of these is an error, printed as FILE:LINE: ...
with exit status 1:
  - an include of a room the row does not name (up a floor, or sideways);
  - an include of another room's own header (by a relative path: the include
    directories do not reach it);
  - a public header that includes its room's own header, which the room's
    users could not find;
  - a room named in a row that none of its sources includes (an arrow the
    code does not draw), and a circle of rooms;
  - a room whose libraries (its CMakeLists.txt) link other rooms than the
    row names.

Usage: tools/check-includes.py [ROOT]     (ROOT: the checkout, by default this one)
"""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
doc = (root / "docs/architecture.md").read_text()
table = doc.split("## The rooms", 1)[1].split("\n## ", 1)[0]

rooms = {}  # folder -> the words of its "stands on" column
for line in table.splitlines():
    cells = [c.strip() for c in line.strip().strip("|").split("|")]
    folders = re.findall(r"`(src/[^`]*)`", cells[0]) if len(cells) == 4 else []
    if len(folders) == 1:
        rooms[folders[0]] = cells[3]

def name_of(room):
    """How the doc's column names a room: the last word of its folder."""
    return "the command line" if room == "src/host" else room.rsplit("/", 1)[-1]

def room_of(path):
    """The room of a path under src/, by its longest folder."""
    best = None
    for folder in rooms:
        if (path == folder or path.startswith(folder + "/")) and (best is None or len(folder) > len(best)):
            best = folder
    return best

def is_public(path, room):
    inside = path[len(room) + 1:]
    return inside.startswith(("include/", "settings/"))

def stands_on(room):
    named = set()
    for other in rooms:
        if other != room and re.search(r"(?<![\w-])" + re.escape(name_of(other)) + r"(?![\w-])", rooms[room]):
            named.add(other)
    return named

def resolve(source, header):
    """The file an include names, as the compiler finds it: beside the source,
    then in the rooms' public folders and the core's."""
    beside = (source.parent / header).resolve()
    if beside.is_file():
        return beside
    for public in list((root / "src/host").glob("*/include")) + list((root / "src/host").glob("*/settings")) + \
            [root / "src/host/include", root / "src/core"]:
        if (public / header).is_file():
            return (public / header).resolve()
    # Not reachable, yet a header of src/: a room's own header named as it
    # would be if it were public, or one beside another source of the room.
    parts = header.split("/")
    if len(parts) == 3 and parts[0] == "host" and (root / "src/host" / parts[1] / parts[2]).is_file():
        return (root / "src/host" / parts[1] / parts[2]).resolve()
    room = room_of(source.relative_to(root).as_posix())
    if room and (root / room / header).is_file():
        return (root / room / header).resolve()
    return None  # the standard library's, a library's or the tests'

failures = []
arrows = {room: set() for room in rooms}
src = (root / "src").resolve()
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
        target_file = resolve(source, m.group(1)) if m else None
        if target_file is None or src not in target_file.parents:
            continue
        target_path = "src/" + target_file.relative_to(src).as_posix()
        target = room_of(target_path)
        where = f"{path}:{number}: {name_of(room)} includes {m.group(1)} of {name_of(target)}"
        if target != room:
            arrows[room].add(target)
            if target not in stands_on(room):
                failures.append(f"{where}, which its row does not name")
            elif target != "src/core" and not is_public(target_path, target):
                failures.append(f"{where}, a header the room keeps to itself")
        elif is_public(path, room) and room != "src/core" and not is_public(target_path, room):
            failures.append(f"{where}: a public header including one the room keeps to itself")

for room in rooms:
    for other in sorted(stands_on(room) - arrows[room]):
        failures.append(f"docs/architecture.md: {name_of(room)} stands on {name_of(other)}, "
                        f"but no source of it includes {name_of(other)}")

def library_room(library):
    """The room a library of ours belongs to (vexil_vm, vexil_vm_settings: vm)."""
    name = re.sub(r"_(settings|headers)$", "", library[len("vexil_"):]) if library.startswith("vexil_") else None
    if library in ("vexil", "vexil_command_line", "vexil_option_docs"):
        return "src/host"
    for room in rooms:
        if name and name_of(room) == name:
            return room
    return None

links = {}  # room -> the rooms its libraries link
for cmake in sorted((root / "src").rglob("CMakeLists.txt")):
    text = re.sub(r"#[^\n]*", "", cmake.read_text())
    for name, words in re.findall(r"set\(\s*(\w+)([^)]*)\)", text):
        text = text.replace("${" + name + "}", words)
    for target, words in re.findall(r"target_link_libraries\(\s*(\S+)([^)]*)\)", text):
        room = library_room(target)
        if room is None:
            continue  # a library for the tests (vexil_vm_insides)
        linked = {library_room(w) for w in words.split() if library_room(w)}
        links.setdefault(room, set()).update(linked - {room})
for room, linked in sorted(links.items()):
    for other in sorted(linked ^ stands_on(room)):
        if other in linked:
            failures.append(f"{name_of(room)}'s libraries link {name_of(other)}, which its row does not name")
        else:
            failures.append(f"{name_of(room)}'s libraries do not link {name_of(other)}, which its row names")

def circle_from(room, trail):
    for other in sorted(arrows[room]):
        if other in trail:
            return trail[trail.index(other):] + [other]
        found = circle_from(other, trail + [other])
        if found:
            return found
    return None

for room in rooms:
    circle = circle_from(room, [room])
    if circle:
        failures.append("a circle of rooms: " + " -> ".join(name_of(r) for r in circle))
        break

for failure in failures:
    print(failure)
if failures:
    print(f"check-includes: {len(failures)} include(s) or link(s) cross the rooms of docs/architecture.md",
          file=sys.stderr)
    sys.exit(1)
print("check-includes: every include keeps to the rooms of docs/architecture.md")
