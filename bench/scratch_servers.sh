# An X server and a sound server of a script's own, for the scripts that run
# the intro as a person would (bench/ and the README's blocks). Source it.

# start_xvfb DIR: an Xvfb server; its display number in DIR/display, its log
# in DIR/xvfb.log. Sets `xvfb_pid` and `display`.
start_xvfb() {
    rm -f "$1/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$1/display" >"$1/xvfb.log" 2>&1 &
    xvfb_pid=$!
    i=0
    while [ ! -s "$1/display" ]; do
        i=$((i + 1))
        [ $i -gt 100 ] && { echo "$0: Xvfb did not start: $(tail -n 2 "$1/xvfb.log")" >&2; exit 2; }
        sleep 0.1
    done
    display=":$(head -n1 "$1/display")"
}

# start_null_sink DIR SINK: a PulseAudio server with no configuration but a
# null sink named SINK (the default) and a socket in DIR/pulse; exports the
# PULSE_ variables that lead clients to it. Sets `pulse_pid`.
start_null_sink() {
    mkdir -p "$1/pulse" "$1/home"
    export PULSE_RUNTIME_PATH="$1/pulse" PULSE_SERVER="unix:$1/pulse/native" PULSE_COOKIE="$1/pulse/cookie"
    HOME="$1/home" pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --disable-shm=yes \
        --load="module-native-protocol-unix socket=$1/pulse/native auth-anonymous=1" \
        --load="module-null-sink sink_name=$2 rate=48000" --load="module-always-sink" \
        >"$1/pulse.log" 2>&1 &
    pulse_pid=$!
    i=0
    until pactl info >/dev/null 2>&1; do
        i=$((i + 1))
        [ $i -gt 100 ] && { echo "$0: PulseAudio did not start: $(tail -n 3 "$1/pulse.log")" >&2; exit 2; }
        sleep 0.1
    done
    pactl set-default-sink "$2"
}
