# Shared by the desktop scripts: an Xvfb server of the script's own, and the
# clean-up of it and of the vexil under test. Source it after setting `work`
# (a scratch folder); it sets `display` and `xvfb_pid`.
xvfb_pid=""
vexil_pid=""
cleanup() {
    [ -n "$vexil_pid" ] && kill "$vexil_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

start_xvfb() {
    command -v Xvfb >/dev/null || { echo "$0: Xvfb is not installed (tools/install-deps.sh)" >&2; exit 2; }
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    i=0
    while [ ! -s "$work/display" ]; do
        i=$((i + 1))
        [ $i -gt 100 ] && { echo "$0: Xvfb did not start" >&2; exit 2; }
        sleep 0.1
    done
    display=":$(head -n1 "$work/display")"
}
