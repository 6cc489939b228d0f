#!/bin/sh
# The web page's browser test: builds the page (tools/web/build.sh installs
# emscripten and chromium first) and runs it in headless chromium against the
# native vexil given. It is skipped, with a line that says so, only where the
# packages are missing and cannot be installed (no root, no sudo).
set -eu
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
VEXIL=${1:?usage: tests/web/run.sh NATIVE_VEXIL}

missing=""
for p in emscripten chromium python3-websocket; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ] && [ "$(id -u)" -ne 0 ] && ! sudo -n true 2>/dev/null; then
  echo "web: SKIPPED the browser test:$missing not installed, and no root or sudo to install them"
  echo "web: (run tools/install-deps.sh web as root, then make web-test)"
  exit 0
fi
"$ROOT/tools/web/build.sh"
exec /usr/bin/python3 "$ROOT/tests/web/browser_test.py" --page "$ROOT/build-web" --vexil "$VEXIL"
