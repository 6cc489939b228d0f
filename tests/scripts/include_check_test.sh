#!/bin/sh
# tools/check-includes.py on a copy of the tree: it passes as the tree stands,
# and fails, naming the file, the line and the header, once an include runs
# up a floor (the intro reaching into the desktop) or sideways (the audio
# room into the virtual machine's), reaches another room's own header, or a
# public header reaches its own room's; and, naming the rooms, once the doc
# draws an arrow no include makes, a library links a room its row does not
# name, or the includes close a circle.
#   include_check_test.sh SOURCE_DIR
set -u
src=$1
fail() { echo "include check: $*" >&2; exit 1; }
work=$(mktemp -d) && trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tree/docs" "$work/tree/tools"
cp "$src/docs/architecture.md" "$work/tree/docs/"
cp "$src/tools/check-includes.py" "$work/tree/tools/"
cp -R "$src/src" "$work/tree/src"
check() { python3 "$work/tree/tools/check-includes.py" "$work/tree" >"$work/out" 2>&1; }
check || { cat "$work/out"; fail "the tree as it stands fails"; }

plant() {  # FILE HEADER [WORDS]: the include added at the end of FILE, which must then fail, naming it
    cp "$work/tree/$1" "$work/saved"
    printf '#include "%s"\n' "$2" >>"$work/tree/$1"
    line=$(wc -l <"$work/tree/$1" | tr -d ' ')
    check && fail "$1 including $2 passed"
    grep -q "^$1:$line: .* includes $2 of .*${3:-}" "$work/out" || { cat "$work/out"; fail "$1:$line was not named"; }
    cp "$work/saved" "$work/tree/$1"
}
plant src/core/intro/intro_sequence.cpp host/desktop/desktop_window.h "does not name"
plant src/host/audio/opl_music.cpp host/vm/virtual_machine.h "does not name"
plant src/host/pc/pc_machine.cpp host/system/output_file.h "does not name"
# The recorder stands on the virtual machine, but not on its insides.
plant src/host/recording/record_run.cpp host/vm/virtual_sound.h "keeps to itself"
plant src/host/recording/record_run.cpp ../vm/virtual_sound.h "keeps to itself"
plant src/host/vm/include/host/vm/headless_run.h ../../../virtual_sound.h "a public header"

# A library that links a room its row does not name.
cp "$work/tree/src/host/pc/CMakeLists.txt" "$work/saved"
printf 'target_link_libraries(vexil_pc PRIVATE vexil_system)\n' >>"$work/tree/src/host/pc/CMakeLists.txt"
check && fail "pc linking the system passed"
grep -q "pc's libraries link system, which its row does not name" "$work/out" || { cat "$work/out"; fail "the link was not named"; }
cp "$work/saved" "$work/tree/src/host/pc/CMakeLists.txt"

# pc said to stand on pictures as well: an arrow no include makes, then,
# with the include, a circle.
sed -i 's#^\(| `src/host/pc` .*| core\) |$#\1, pictures |#' "$work/tree/docs/architecture.md"
check && fail "an arrow of the doc that no include makes passed"
grep -q "pc stands on pictures, but no source of it includes pictures" "$work/out" || { cat "$work/out"; fail "the arrow was not named"; }
printf '#include "host/pictures/picture_size.h"\n' >>"$work/tree/src/host/pc/pc_machine.cpp"
check && fail "a circle of rooms passed"
grep -q "a circle of rooms: .*pc -> pictures" "$work/out" || { cat "$work/out"; fail "the circle was not named"; }
echo "include check: ok"
