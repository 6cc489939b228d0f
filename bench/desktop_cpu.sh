#!/bin/sh
# The desktop host's cost without a GPU, against DOSBox running a DOS program
# of the same kind (the peer PLASMA.COM: mode 13h, a plasma drawn every
# retrace, OPL2 writes, a keyboard check) at the same time on the same
# machine, so that the ratio means something whatever else the machine does.
# With BASELINE, a second vexil (the unchanged build, say) runs beside them,
# so that a change is measured against what it changes in the same seconds.
#
# Each program gets an Xvfb server of its own and is started again, on a new
# one, when it shows no window on it (DOSBox's SDL 1.2 sometimes misses a
# display that has only just started). All play to one PulseAudio server of
# the script's own with a null sink, started and stopped here. Each round
# starts them all, lets WARMUP s pass and measures them over the same MEASURE
# s: user + sys CPU seconds per second, from /proc, of the whole process, of
# each of its threads and of its X server, and each thread's wake-ups per
# second (its voluntary context switches: one for each time it slept). The
# figures given are the medians of the rounds'; the ratios are the medians of
# each round's ratio. vexil runs `vexil N --stats` in its default 960 x 720
# window; DOSBox 0.74 runs with core=dynamic and cycles=fixed 10000, its
# cheapest setting that still shows all 70 frames a second. PLASMA.COM is
# assembled here from the peer's source; it ends itself after 60 s, so
# WARMUP + MEASURE stays below that.
#
# Usage: bench/desktop_cpu.sh [VEXIL_BINARY] [EXTRA_OPTION]...   (e.g. --filter=crt)
#   PEER=folder with plasma.asm (default: bench/peers/dosbox-plasma, whose
#   README tells how it is built and run by hand), BASELINE=another vexil binary (none by default), ROUNDS=1,
#   WARMUP=5, MEASURE=20. The extra options go to both vexils.
# Needs: xvfb, pulseaudio, pulseaudio-utils, dosbox, nasm, xdotool.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
VEXIL=${1:-build/src/vexil}
[ $# -gt 0 ] && shift
EXTRA="$*"
WARMUP=${WARMUP:-5}
MEASURE=${MEASURE:-20}
ROUNDS=${ROUNDS:-1}
BASELINE=${BASELINE:-}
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
[ -z "$BASELINE" ] || [ -x "$BASELINE" ] || die "no vexil binary at BASELINE='$BASELINE'"
[ -f "$PEER/plasma.asm" ] || die "no peer program at '$PEER' (set PEER=folder with plasma.asm)"
[ $((WARMUP + MEASURE)) -lt 58 ] || die "WARMUP + MEASURE must stay below the peer's 60 s"
for tool in Xvfb pulseaudio pactl dosbox nasm xdotool; do
    command -v "$tool" >/dev/null || die "$tool is not installed (apt-get install xvfb pulseaudio pulseaudio-utils dosbox nasm xdotool)"
done

programs="vexil${BASELINE:+ baseline} dosbox"
work=$(mktemp -d)
pulse_pid=""
# Ends whatever of ours still runs: programs first, then their X servers.
stop_all() {
    for name in $programs; do
        [ -s "$work/$name/pid" ] && kill "$(cat "$work/$name/pid")" 2>/dev/null || true
    done
    for name in $programs; do
        [ -s "$work/$name/xvfb.pid" ] && kill "$(cat "$work/$name/xvfb.pid")" 2>/dev/null || true
    done
    [ -n "$pulse_pid" ] && kill "$pulse_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap stop_all EXIT INT TERM

# The sound server: no configuration but a null sink and a socket in $work.
. "$(dirname "$0")/scratch_servers.sh"
start_null_sink "$work" bench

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

pid_of() { cat "$work/$1/pid"; }
display_of() { echo ":$(head -n1 "$work/$1/display")"; }
title_of() { [ "$1" = dosbox ] && echo DOSBox || echo VEXIL; }

# An Xvfb server of the program's own.
new_display() {
    mkdir -p "$work/$1"
    start_xvfb "$work/$1"
    echo "$xvfb_pid" >"$work/$1/xvfb.pid"
}

launch() {
    dir="$work/$1"
    case $1 in
        vexil | baseline)
            binary=$VEXIL
            [ "$1" = baseline ] && binary=$BASELINE
            # shellcheck disable=SC2086 # the extra options are words
            DISPLAY=$(display_of "$1") SDL_AUDIODRIVER=pulseaudio "$binary" --stats --no-config $EXTRA N \
                >"$dir/out" 2>"$dir/err" &
            ;;
        dosbox)
            rm -f "$work/dos/STATS.TXT"
            # DOSBox 0.74 is built on SDL 1.2, whose PulseAudio driver is "pulse".
            HOME="$work/dosbox-home" DISPLAY=$(display_of dosbox) SDL_AUDIODRIVER=pulse \
                dosbox -conf "$work/dosbox.conf" >"$dir/err" 2>&1 &
            ;;
    esac
    echo $! >"$dir/pid"
}

# Whether the program is running and its window is on its display, within 10 s.
shows_window() {
    i=0
    while [ $i -lt 100 ]; do
        kill -0 "$(pid_of "$1")" 2>/dev/null || return 1
        DISPLAY=$(display_of "$1") xdotool search --name "$(title_of "$1")" >/dev/null 2>&1 && return 0
        i=$((i + 1))
        sleep 0.1
    done
    return 1
}

stop_program() {
    pid=$(pid_of "$1")
    if [ "$1" = dosbox ]; then
        # A key ends the peer, which writes how many frames it drew in how many ticks.
        window=$(DISPLAY=$(display_of dosbox) xdotool search --name DOSBox 2>/dev/null | head -n1 || true)
        [ -n "$window" ] && DISPLAY=$(display_of dosbox) xdotool key --window "$window" space 2>/dev/null || true
        i=0
        while kill -0 "$pid" 2>/dev/null && [ $i -lt 50 ]; do i=$((i + 1)); sleep 0.1; done
    fi
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    : >"$work/$1/pid"
    kill "$(cat "$work/$1/xvfb.pid")" 2>/dev/null || true
    wait "$(cat "$work/$1/xvfb.pid")" 2>/dev/null || true
    : >"$work/$1/xvfb.pid"
}

start_program() {
    for try in 1 2 3; do
        new_display "$1"
        launch "$1"
        shows_window "$1" && return 0
        echo "desktop_cpu.sh: $1 showed no window on its new display (try $try of 3); starting it again" >&2
        stop_program "$1"
    done
    die "$1 showed no window in 3 tries: $(tail -n 3 "$work/$1/err")"
}

# Fields of /proc/.../stat after the name, which may hold spaces: utime is the
# 12th, stime the 13th.
ticks_of() { sed 's/.*) //' "$1" | awk '{ print $12 + $13 }'; }

# One line a thread: program, thread id, name, CPU ticks, voluntary and
# involuntary switches; and one for the whole process and one for its X server.
snapshot() {
    for name in $programs; do
        pid=$(pid_of "$name")
        for task in /proc/"$pid"/task/*; do
            switches=$(awk '/^voluntary_ctxt_switches/ { v = $2 } /^nonvoluntary_ctxt_switches/ { n = $2 }
                END { print v + 0, n + 0 }' "$task/status" 2>/dev/null || echo "0 0")
            echo "thread $name ${task##*/} $(tr ' ' '_' <"$task/comm" 2>/dev/null || echo gone) $(ticks_of "$task/stat" 2>/dev/null || echo 0) $switches"
        done
        echo "process $name $(ticks_of "/proc/$pid/stat")"
        echo "xserver $name $(ticks_of "/proc/$(cat "$work/$name/xvfb.pid")/stat")"
    done
}

ticks=$(getconf CLK_TCK)
: >"$work/results"
round=1
while [ $round -le "$ROUNDS" ]; do
    for name in $programs; do start_program "$name"; done
    sleep "$WARMUP"
    streams=$(pactl list short sink-inputs | wc -l)
    start_ns=$(date +%s%N)
    snapshot >"$work/snap0"
    sleep "$MEASURE"
    snapshot >"$work/snap1"
    end_ns=$(date +%s%N)
    for name in $programs; do
        if [ "$name" = dosbox ]; then
            stop_program dosbox
            peer=$(tr -d '\r' <"$work/dos/STATS.TXT" 2>/dev/null | tr '\n' ' ' || true)
            echo "round $round: PLASMA.COM: $peer"
        else
            kill -TERM "$(pid_of "$name")"
            wait "$(pid_of "$name")" || die "$name failed: $(cat "$work/$name/err")"
            echo "round $round: $name: $(grep 'vexil: stats:' "$work/$name/err" |
                sed 's/.* \([0-9.]*\) refreshes\/s.*path \([a-z]*\).* \([0-9]*\) underruns/\1 refreshes\/s, path \2, \3 underruns/')"
            stop_program "$name"
        fi
    done
    echo "round $round: sound streams on the null sink while measuring: $streams"
    # Per round: every figure as a key and a value, for the medians below.
    awk -v r="$round" -v hz="$ticks" -v wall="$(((end_ns - start_ns) / 1000000))" '
        NR == FNR { if ($1 == "thread") { c0[$2 " " $3] = $5; v0[$2 " " $3] = $6; n0[$2 " " $3] = $7 }
                    else t0[$1 " " $2] = $3; next }
        $1 == "thread" { key = $2 " " $3; name[key] = $2 " " $4
                         cpu[name[key]] += $5 - c0[key]; vol[name[key]] += $6 - v0[key]; inv[name[key]] += $7 - n0[key]
                         count[name[key]]++ }
        $1 != "thread" { t[$1 " " $2] = $3 - t0[$1 " " $2] }
        END {
            s = wall / 1000
            for (k in t) print r, k, t[k] / hz / s
            for (k in cpu) print r, "thread", k, cpu[k] / hz / s, vol[k] / s, inv[k] / s, count[k]
        }' "$work/snap0" "$work/snap1" >>"$work/results"
    round=$((round + 1))
done

# The medians over the rounds, and the ratios of each round's figures.
awk -v rounds="$ROUNDS" -v measure="$MEASURE" -v warmup="$WARMUP" -v baseline="${BASELINE:+yes}" '
    function median(list,    n, a, i, j, x) {
        n = split(list, a, " ")
        for (i = 2; i <= n; i++) { x = a[i] + 0; for (j = i - 1; j >= 1 && a[j] + 0 > x; j--) a[j + 1] = a[j]; a[j + 1] = x }
        return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    $2 == "process" { p[$3] = p[$3] " " $4; pr[$1, $3] = $4 }
    $2 == "xserver" { x[$3] = x[$3] " " $4; xr[$1, $3] = $4 }
    $2 == "thread" { k = $3 " " $4; tc[k] = tc[k] " " $5; tv[k] = tv[k] " " $6; ti[k] = ti[k] " " $7; tn[k] = $8 }
    END {
        printf "%d round(s) of %d s after %d s of warm-up; medians of the rounds\n", rounds, measure, warmup
        n = split(baseline ? "vexil baseline dosbox" : "vexil dosbox", names, " ")
        for (i = 1; i <= n; i++) printf "%-9s %.4f CPU s/s, its X server %.4f\n", names[i] ":", median(p[names[i]]), median(x[names[i]])
        for (r = 1; r <= rounds; r++) {
            q = q " " pr[r, "vexil"] / pr[r, "dosbox"]
            qx = qx " " (pr[r, "vexil"] + xr[r, "vexil"]) / (pr[r, "dosbox"] + xr[r, "dosbox"])
            if (baseline) { b = b " " pr[r, "baseline"] / pr[r, "dosbox"]; vb = vb " " pr[r, "vexil"] / pr[r, "baseline"] }
        }
        printf "ratio:  %.3f (vexil / DOSBox; rounds:%s)\n", median(q), q
        printf "ratio with the X servers: %.3f\n", median(qx)
        if (baseline) {
            printf "baseline ratio: %.3f (baseline / DOSBox; rounds:%s)\n", median(b), b
            printf "vexil / baseline: %.3f (rounds:%s)\n", median(vb), vb
        }
        print "per thread: CPU s/s, wake-ups/s (voluntary switches), involuntary switches/s"
        for (k in tc) {
            split(k, part, " ")
            printf "  %-8s %-16s %.4f  %7.1f  %6.1f%s\n", part[1], part[2], median(tc[k]), median(tv[k]), median(ti[k]),
                (tn[k] > 1 ? "  (" tn[k] " threads)" : "")
        }
    }' "$work/results" | awk '/^  / { print | "sort"; next } { print }'
[ -n "$short" ] && echo "note: MEASURE=$MEASURE s is too short for figures to compare; measure 10 s or more (20 by default)"
exit 0
