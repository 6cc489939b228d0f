#!/bin/sh
# The desktop host's cost without a GPU, against DOSBox running a DOS program
# of the same kind (the peer PLASMA.COM: mode 13h, a plasma drawn every
# retrace, OPL2 writes, a keyboard check) at the same time on the same
# machine, so that the ratio means something whatever else the machine does.
#
# Each program gets an Xvfb server of its own; both play to one PulseAudio
# server of the script's own with a null sink, started and stopped here. After
# a warm-up of WARMUP s both are measured over the same MEASURE s: user + sys
# CPU seconds per second of all their threads, from /proc/PID/stat. vexil runs
# `vexil N --stats` in its default 960 x 720 window; DOSBox 0.74 runs with
# core=dynamic and cycles=fixed 10000, its cheapest setting that still shows
# all 70 frames a second. PLASMA.COM is assembled here from the peer's source.
#
# Usage: bench/desktop_cpu.sh [VEXIL_BINARY] [EXTRA_OPTION]...   (e.g. --filter=crt)
#   PEER=folder with plasma.asm (default: bench/peers/dosbox-plasma, whose
#   README tells how it is built and run by hand), WARMUP=5, MEASURE=20.
# Needs: xvfb, pulseaudio, pulseaudio-utils, dosbox, nasm, xdotool.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
VEXIL=${1:-build/src/vexil}
[ $# -gt 0 ] && shift
WARMUP=${WARMUP:-5}
MEASURE=${MEASURE:-20}
PEER=${PEER:-$here/peers/dosbox-plasma}

die() { echo "desktop_cpu.sh: $*" >&2; exit 2; }
for setting in WARMUP MEASURE; do
    eval "value=\$$setting"
    case "$value" in ''|*[!0-9]*) die "$setting must be a whole number of seconds, not '$value'" ;; esac
done
[ "$MEASURE" -gt 0 ] || die "MEASURE must be at least 1 s"
# CPU time comes in ticks of 1/CLK_TCK s and the programs' own work in
# bursts of a refresh; under 10 s the figures say little.
short=""
[ "$MEASURE" -lt 10 ] && short="yes"
[ -x "$VEXIL" ] || die "no vexil binary at '$VEXIL' (build it first)"
[ -f "$PEER/plasma.asm" ] || die "no peer program at '$PEER' (set PEER=folder with plasma.asm)"
for tool in Xvfb pulseaudio pactl dosbox nasm xdotool; do
    command -v "$tool" >/dev/null || die "$tool is not installed (apt-get install xvfb pulseaudio pulseaudio-utils dosbox nasm xdotool)"
done

work=$(mktemp -d)
pulse_pid=""
dosbox_pid=""
dosbox_xvfb=""
. "$here/xvfb.sh"
stop_all() {
    [ -n "$dosbox_pid" ] && kill "$dosbox_pid" 2>/dev/null || true
    [ -n "$dosbox_xvfb" ] && kill "$dosbox_xvfb" 2>/dev/null || true
    [ -n "$pulse_pid" ] && kill "$pulse_pid" 2>/dev/null || true
    cleanup
}
trap stop_all EXIT INT TERM

# The sound server: no configuration but a null sink and a socket in $work.
mkdir -p "$work/pulse" "$work/home"
export PULSE_RUNTIME_PATH="$work/pulse" PULSE_SERVER="unix:$work/pulse/native" PULSE_COOKIE="$work/pulse/cookie"
HOME="$work/home" pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --disable-shm=yes \
    --load="module-native-protocol-unix socket=$work/pulse/native auth-anonymous=1" \
    --load="module-null-sink sink_name=bench rate=48000" --load="module-always-sink" \
    >"$work/pulse.log" 2>&1 &
pulse_pid=$!
i=0
until pactl info >/dev/null 2>&1; do
    i=$((i + 1))
    [ $i -gt 100 ] && die "the PulseAudio server did not start: $(tail -n 3 "$work/pulse.log")"
    sleep 0.1
done
pactl set-default-sink bench

# The peer, assembled from its source, with a configuration of its own.
mkdir -p "$work/dos" "$work/dosbox-home"
nasm -f bin -i "$PEER/" -o "$work/dos/PLASMA.COM" "$PEER/plasma.asm"
cat >"$work/dosbox.conf" <<CONF
[cpu]
core=dynamic
cycles=fixed 10000
[mixer]
rate=48000
[autoexec]
mount c $work/dos
c:
PLASMA.COM
exit
CONF

# Two displays, one for each.
start_xvfb
vexil_display=$display
work_x="$work/x2"
mkdir -p "$work_x"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work_x/display" >"$work_x/xvfb.log" 2>&1 &
dosbox_xvfb=$!
i=0
while [ ! -s "$work_x/display" ]; do
    i=$((i + 1))
    [ $i -gt 100 ] && die "the second Xvfb did not start"
    sleep 0.1
done
dosbox_display=":$(head -n1 "$work_x/display")"

DISPLAY=$vexil_display SDL_AUDIODRIVER=pulseaudio "$VEXIL" --stats --no-config "$@" N >"$work/out" 2>"$work/err" &
vexil_pid=$!
# DOSBox 0.74 is built on SDL 1.2, whose PulseAudio driver is "pulse".
HOME="$work/dosbox-home" DISPLAY=$dosbox_display SDL_AUDIODRIVER=pulse \
    dosbox -conf "$work/dosbox.conf" >"$work/dosbox.log" 2>&1 &
dosbox_pid=$!

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# Per thread: name and user+sys ticks (the thread's name has no spaces here).
thread_ticks() {
    for task in /proc/"$1"/task/*; do
        printf '%s %s\n' "$(cat "$task/comm")" "$(awk '{ print $14 + $15 }' "$task/stat")"
    done
}

sleep "$WARMUP"
streams=$(pactl list short sink-inputs | wc -l)
v0=$(cpu_ticks "$vexil_pid")
d0=$(cpu_ticks "$dosbox_pid")
vx0=$(cpu_ticks "$xvfb_pid")
dx0=$(cpu_ticks "$dosbox_xvfb")
start_ns=$(date +%s%N)
thread_ticks "$vexil_pid" >"$work/threads0"
sleep "$MEASURE"
v1=$(cpu_ticks "$vexil_pid")
d1=$(cpu_ticks "$dosbox_pid")
vx1=$(cpu_ticks "$xvfb_pid")
dx1=$(cpu_ticks "$dosbox_xvfb")
end_ns=$(date +%s%N)
thread_ticks "$vexil_pid" >"$work/threads1"

kill -TERM "$vexil_pid"
wait "$vexil_pid" || die "vexil failed: $(cat "$work/err")"
vexil_pid=""
# A key ends the peer, which writes how many frames it drew in how many ticks.
dosbox_window=$(DISPLAY=$dosbox_display xdotool search --name DOSBox | head -n1 || true)
[ -n "$dosbox_window" ] && DISPLAY=$dosbox_display xdotool key --window "$dosbox_window" space 2>/dev/null || true
i=0
while kill -0 "$dosbox_pid" 2>/dev/null && [ $i -lt 50 ]; do i=$((i + 1)); sleep 0.1; done
kill "$dosbox_pid" 2>/dev/null || true
wait "$dosbox_pid" 2>/dev/null || true
dosbox_pid=""
peer_stats=$(tr -d '\r' <"$work/dos/STATS.TXT" 2>/dev/null | tr '\n' ' ' || true)

stats=$(grep 'vexil: stats:' "$work/err" || true)
awk -v v0="$v0" -v v1="$v1" -v d0="$d0" -v d1="$d1" -v vx0="$vx0" -v vx1="$vx1" -v dx0="$dx0" -v dx1="$dx1" \
    -v t0="$start_ns" -v t1="$end_ns" -v hz="$ticks" 'BEGIN {
    wall = (t1 - t0) / 1e9
    v = (v1 - v0) / hz / wall
    d = (d1 - d0) / hz / wall
    vx = (vx1 - vx0) / hz / wall
    dx = (dx1 - dx0) / hz / wall
    printf "vexil:  %.4f CPU s/s, its X server %.4f\n", v, vx
    printf "dosbox: %.4f CPU s/s, its X server %.4f (PLASMA.COM)\n", d, dx
    if (d > 0) printf "ratio:  %.3f (vexil / DOSBox, same %.1f s)\n", v / d, wall
    if (d + dx > 0) printf "ratio with the X servers: %.3f\n", (v + vx) / (d + dx)
}'
awk -v hz="$ticks" -v wall="$MEASURE" 'NR == FNR { t0[$1] += $2; next } { t1[$1] += $2 }
    END { for (name in t1) printf "  vexil thread %-12s %.4f s/s\n", name, (t1[name] - t0[name]) / hz / wall }' \
    "$work/threads0" "$work/threads1"
echo "sound streams on the null sink while measuring: $streams (2: both programs play)"
echo "$stats" | sed -n 's/.* \([0-9.]*\) refreshes\/s.*/refreshes: \1 per second/p'
echo "$stats"
[ -n "$peer_stats" ] && echo "PLASMA.COM: $peer_stats"
[ -n "$short" ] && echo "note: MEASURE=$MEASURE s is too short for figures to compare; measure 10 s or more (20 by default)"
exit 0
