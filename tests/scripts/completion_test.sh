#!/bin/bash
# The bash completion made from the table of options: it offers the options
# that begin with what was typed, and file names after an option that takes a
# file.
#   completion_test.sh COMPLETION
set -u
source "$1" || exit 1
compopt() { :; }  # only inside a real completion; its effect is not tested here
fail() { echo "completion: $*" >&2; exit 1; }

COMP_WORDS=(vexil --record-l) COMP_CWORD=1
_vexil
[ "${COMPREPLY[*]}" = "--record-lossless" ] || fail "--record-l gave '${COMPREPLY[*]}'"

COMP_WORDS=(vexil --scr) COMP_CWORD=1
_vexil
[ "${COMPREPLY[*]}" = "--screensaver --screenshot= --screenshot-size=" ] || fail "--scr gave '${COMPREPLY[*]}'"

dir=$(mktemp -d) && trap 'rm -rf "$dir"' EXIT
touch "$dir/run.trace"
COMP_WORDS=(vexil --trace = "$dir/ru") COMP_CWORD=3
_vexil
[ "${COMPREPLY[*]}" = "$dir/run.trace" ] || fail "--trace=$dir/ru gave '${COMPREPLY[*]}'"

# A word for the DOS command tail is left alone.
COMPREPLY=()
COMP_WORDS=(vexil N) COMP_CWORD=1
_vexil
[ "${#COMPREPLY[@]}" -eq 0 ] || fail "N gave '${COMPREPLY[*]}'"
echo "completion: ok"
