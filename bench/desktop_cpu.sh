#!/bin/sh
# The desktop host's cost without a GPU: runs `vexil N --stats` in its default
# 960 x 720 window on an Xvfb server of its own, with SDL's dummy audio driver
# (the song is still rendered, on sample time), lets it warm up for 5 s, then
# measures 20 s. Reports the process's CPU use (user + sys seconds per second,
# all its threads) and the refresh rate from the --stats line.
#
# Usage: bench/desktop_cpu.sh [VEXIL_BINARY] [EXTRA_OPTION]...   (e.g. --filter=crt)
# Targets: 70.09 +/- 0.1 refreshes/s, under 0.05 CPU s/s.
set -eu

VEXIL=${1:-build/src/vexil}
[ $# -gt 0 ] && shift
WARMUP=${WARMUP:-5}
MEASURE=${MEASURE:-20}

if [ ! -x "$VEXIL" ]; then
    echo "desktop_cpu.sh: no vexil binary at '$VEXIL' (build it first)" >&2
    exit 2
fi

work=$(mktemp -d)
. "$(dirname "$0")/xvfb.sh"
start_xvfb

DISPLAY=$display SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} "$VEXIL" --stats --no-config "$@" N >"$work/out" 2>"$work/err" &
vexil_pid=$!

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$vexil_pid/stat"; }
# Per thread: name and user+sys ticks (the thread's name has no spaces here).
thread_ticks() {
    for task in /proc/"$vexil_pid"/task/*; do
        printf '%s %s\n' "$(cat "$task/comm")" "$(awk '{ print $14 + $15 }' "$task/stat")"
    done
}

sleep "$WARMUP"
start_cpu=$(cpu_ticks)
start_ns=$(date +%s%N)
thread_ticks >"$work/threads0"
sleep "$MEASURE"
end_cpu=$(cpu_ticks)
end_ns=$(date +%s%N)
thread_ticks >"$work/threads1"

kill -TERM "$vexil_pid"
wait "$vexil_pid" || { echo "desktop_cpu.sh: vexil failed: $(cat "$work/err")" >&2; exit 1; }
vexil_pid=""

stats=$(grep 'vexil: stats:' "$work/err" || true)
awk -v c0="$start_cpu" -v c1="$end_cpu" -v t0="$start_ns" -v t1="$end_ns" -v hz="$ticks" 'BEGIN {
    wall = (t1 - t0) / 1e9
    printf "cpu: %.4f s/s (user+sys %.2f s over %.2f s of wall time)\n", (c1 - c0) / hz / wall, (c1 - c0) / hz, wall
}'
awk -v hz="$ticks" -v wall="$MEASURE" 'NR == FNR { t0[$1] += $2; next } { t1[$1] += $2 }
    END { for (name in t1) printf "  thread %-12s %.4f s/s\n", name, (t1[name] - t0[name]) / hz / wall }' \
    "$work/threads0" "$work/threads1"
echo "$stats" | sed -n 's/.* \([0-9.]*\) refreshes\/s.*/refreshes: \1 per second/p'
echo "$stats"
