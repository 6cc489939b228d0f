#!/bin/sh
# tools/check-includes.py on a copy of the tree: it passes as the tree stands,
# and fails, naming the file, the line and the header, once an include runs
# up a floor (the intro reaching into the desktop) or sideways (the audio
# room into the virtual machine's).
#   include_check_test.sh SOURCE_DIR
set -u
src=$1
fail() { echo "include check: $*" >&2; exit 1; }
work=$(mktemp -d) && trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tree/docs" "$work/tree/tools"
cp "$src/docs/architecture.md" "$work/tree/docs/"
cp "$src/tools/check-includes.py" "$work/tree/tools/"
cp -R "$src/src" "$work/tree/src"
python3 "$work/tree/tools/check-includes.py" "$work/tree" >"$work/out" || { cat "$work/out"; fail "the tree as it stands fails"; }

plant() {  # FILE HEADER: the include added at the end of FILE, which must then fail
    cp "$work/tree/$1" "$work/saved"
    printf '#include "%s"\n' "$2" >>"$work/tree/$1"
    line=$(wc -l <"$work/tree/$1" | tr -d ' ')
    if python3 "$work/tree/tools/check-includes.py" "$work/tree" >"$work/out" 2>&1; then
        fail "$1 including $2 passed"
    fi
    grep -q "^$1:$line: .* includes $2 of " "$work/out" || { cat "$work/out"; fail "$1:$line was not named"; }
    cp "$work/saved" "$work/tree/$1"
}
plant src/intro/intro_sequence.cpp host/desktop/desktop_window.h
plant src/host/audio/opl_music.cpp host/vm/virtual_machine.h
plant src/host/pc/pc_machine.cpp host/system/output_file.h
echo "include check: ok"
