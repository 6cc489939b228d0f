#!/bin/sh
# Minutes of the desktop host: runs `vexil N --stats` in its default window on
# an Xvfb server of its own (SDL's dummy audio driver, the song still rendered
# on sample time), samples its resident memory every 10 s, then presses the
# close button (SIGTERM does the same) and times how long the program takes
# to end. Reports memory after the first minute (lowest, highest), the
# --stats line (refresh rate, audio underruns), the exit code and the
# farewell.
#
# Usage: bench/desktop_soak.sh [VEXIL_BINARY] [SECONDS]   (default 600)
set -eu

VEXIL=${1:-build/src/vexil}
DURATION=${2:-600}
case "$DURATION" in ''|*[!0-9]*) echo "desktop_soak.sh: SECONDS must be a whole number, not '$DURATION'" >&2; exit 2 ;; esac
[ -x "$VEXIL" ] || { echo "desktop_soak.sh: no vexil binary at '$VEXIL' (build it first)" >&2; exit 2; }

work=$(mktemp -d)
. "$(dirname "$0")/xvfb.sh"
start_xvfb "$work"

DISPLAY=$display SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} "$VEXIL" --stats --no-config N >"$work/out" 2>"$work/err" &
vexil_pid=$!

elapsed=0
: >"$work/rss"
while [ "$elapsed" -lt "$DURATION" ]; do
    sleep 10
    elapsed=$((elapsed + 10))
    [ "$elapsed" -gt 60 ] && awk '/^VmRSS:/ { print $2 }' "/proc/$vexil_pid/status" >>"$work/rss"
done

start_ns=$(date +%s%N)
kill -TERM "$vexil_pid"
code=0
wait "$vexil_pid" || code=$?
end_ns=$(date +%s%N)
vexil_pid=""

# Memory is sampled from 70 s on, once the window and the audio have settled;
# a shorter run has no sample to report and says so.
if [ -s "$work/rss" ]; then
    sort -n "$work/rss" | awk 'NR == 1 { lo = $1 } { hi = $1; n++ }
        END { printf "resident memory after the first minute: %d .. %d kB over %d samples (spread %d kB)\n", lo, hi, n, hi - lo }'
else
    echo "resident memory after the first minute: not measured, the run of $DURATION s is too short (it is sampled every 10 s from 70 s on)"
fi
awk -v t0="$start_ns" -v t1="$end_ns" 'BEGIN { printf "close to exit: %.3f s\n", (t1 - t0) / 1e9 }'
echo "exit code: $code"
grep 'vexil: stats:' "$work/err" || true
echo "standard output:"
cat "$work/out"
