# Shared by the desktop scripts: an Xvfb server of the script's own, and the
# clean-up of it and of the vexil under test. Source it after setting `work`
# (a scratch folder), then call `start_xvfb "$work"`, which sets `display`
# and `xvfb_pid`.
xvfb_pid=""
vexil_pid=""
cleanup() {
    [ -n "$vexil_pid" ] && kill "$vexil_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

. "$(dirname "$0")/scratch_servers.sh"
command -v Xvfb >/dev/null || { echo "$0: Xvfb is not installed (tools/install-deps.sh)" >&2; exit 2; }
