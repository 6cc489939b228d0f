#!/bin/sh
# Runs every shell block of README.md below the two opening commands, as
# written, top to bottom, in a scratch copy of the checkout, and fails when
# one fails: what a newcomer copies from the README must work.
#
#   tests/readme/run_blocks.sh            (make readme-test; JOBS for the build)
#
# A block is a fenced code block opened by ```sh. Each runs as one script
# under `sh -e` from the copy's top folder, with a timeout (BLOCK_SECONDS,
# 600 by default), after the blocks above it, so a block may use what an
# earlier one wrote. The copy is first built as `make run` builds it.
#
# Every block has a display and a sound server of the script's own: an Xvfb
# server in DISPLAY and a PulseAudio server with a null sink in PULSE_SERVER,
# HOME and XDG_CONFIG_HOME in the scratch folder. A window of the intro gets
# a space key every 2 s, so a block that opens one ends as if someone watched
# it and pressed keys.
#
# A block that must not run here says why on the line before its fence:
#
#   <!-- readme-blocks: skip: WHY -->
#
# where WHY starts with one of these words, and the script prints it:
#   person   someone has to be there (a server that runs until stopped, say)
#   system   it changes the machine (installs a package)
#   long     it runs longer than a test run may (hours of soak)
# Nothing else keeps a block from running; a marker of another form fails.
set -eu
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BLOCK_SECONDS=${BLOCK_SECONDS:-600}
JOBS=${JOBS:-$(nproc)}
README=${README:-$ROOT/README.md}  # another file's blocks, to try the script itself

for tool in Xvfb pulseaudio pactl xdotool timeout; do
    command -v "$tool" >/dev/null || { echo "readme-blocks: $tool is not installed (tools/install-deps.sh test)" >&2; exit 2; }
done

work=$(mktemp -d)
xvfb_pid=""
pulse_pid=""
keys_pid=""
stop_all() {
    [ -n "$keys_pid" ] && kill "$keys_pid" 2>/dev/null || true
    [ -n "$pulse_pid" ] && kill "$pulse_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap stop_all EXIT INT TERM

# The copy: the files git knows and the ones it does not ignore, as a fresh
# clone with this checkout's changes would hold them.
copy="$work/vexil"
mkdir -p "$copy"
if git -C "$ROOT" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$ROOT" && git ls-files -z --cached --others --exclude-standard | xargs -0 -r sh -c \
        'for f; do [ -e "$f" ] || [ -L "$f" ] && printf "%s\0" "$f"; done' sh) |
        (cd "$ROOT" && tar --null -T - -cf -) | (cd "$copy" && tar -xf -)
else
    (cd "$ROOT" && tar --exclude='./build*' -cf - .) | (cd "$copy" && tar -xf -)
fi
# What `make run` leaves before it starts the intro.
echo "readme-blocks: building the copy in $copy as make run does"
make -C "$copy" build JOBS="$JOBS" >"$work/build.log" 2>&1 ||
    { tail -n 30 "$work/build.log" >&2; echo "readme-blocks: the copy does not build" >&2; exit 1; }

# The blocks, each into a file of its own; a marker line names the reason.
mkdir -p "$work/blocks"
awk -v dir="$work/blocks" '
    function flush() { if (out != "") { close(out); out = "" } }
    /^```sh[ \t]*$/ && !inside {
        inside = 1; n++
        out = sprintf("%s/%03d.sh", dir, n)
        printf "" > out
        printf "%d\t%s\n", NR, marker > (dir "/index")
        marker = ""
        next
    }
    /^```/ && inside { inside = 0; flush(); next }
    inside { print > out; next }
    /^<!-- readme-blocks:/ { marker = $0; next }
    NF { marker = "" }
' "$README"
[ -s "$work/blocks/index" ] || { echo "readme-blocks: $README has no shell block" >&2; exit 1; }

# The display and the sound server.
. "$ROOT/bench/scratch_servers.sh"
start_xvfb "$work"
mkdir -p "$work/home" "$work/config"
export DISPLAY="$display" HOME="$work/home" XDG_CONFIG_HOME="$work/config"
start_null_sink "$work" readme

# Someone at the keyboard: a space to every window of the intro now and then.
(
    while :; do
        for window in $(xdotool search --name '^VEXIL' 2>/dev/null); do
            xdotool windowfocus "$window" key space >/dev/null 2>&1 || true
        done
        sleep 2
    done
) &
keys_pid=$!

ran=0
skipped=0
first=1
while IFS="$(printf '\t')" read -r line marker; do
    n=$(printf '%03d' "$first")
    first=$((first + 1))
    block="$work/blocks/$n.sh"
    # The first block is the two commands that install, build and test.
    [ "$n" = "001" ] && continue
    title="$(basename "$README"):$line: $(head -n1 "$block")"
    if [ -n "$marker" ]; then
        why=$(printf '%s\n' "$marker" | sed -n 's/^<!-- readme-blocks: skip: \(\(person\|system\|long\)[^>]*[^ ]\) *-->$/\1/p')
        if [ -z "$why" ]; then
            echo "readme-blocks: README.md:$((line - 1)): a marker that is not '<!-- readme-blocks: skip: person|system|long ... -->'" >&2
            exit 1
        fi
        echo "readme-blocks: not run ($why): $title"
        skipped=$((skipped + 1))
        continue
    fi
    echo "readme-blocks: running $title"
    started=$(date +%s)
    status=0
    (cd "$copy" && timeout -k 10 "$BLOCK_SECONDS" sh -e "$block") >"$work/log" 2>&1 </dev/null || status=$?
    if [ "$status" -ne 0 ]; then
        [ "$status" -eq 124 ] && echo "readme-blocks: still running after $BLOCK_SECONDS s" >&2
        echo "readme-blocks: FAILED (exit $status): $title" >&2
        sed 's/^/  | /' "$block" >&2
        echo "  its output, last lines:" >&2
        tail -n 30 "$work/log" | sed 's/^/  > /' >&2
        exit 1
    fi
    echo "readme-blocks: ok in $(($(date +%s) - started)) s"
    ran=$((ran + 1))
done <"$work/blocks/index"
echo "readme-blocks: $ran blocks ran as written, $skipped not run for the reason given"
