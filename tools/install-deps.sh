#!/bin/sh
# Installs the Debian 12 packages that building, running and testing VEXIL
# need, and only those that are missing. Uses sudo when not run as root.
# With "web": also what the web page's build and its browser test need.
set -eu

PACKAGES="
build-essential
cmake
sox
pkg-config
libgtest-dev
libgmock-dev
libbenchmark-dev
zlib1g-dev
libpng-dev
libsdl2-dev
libadplug-dev
libavformat-dev
libavcodec-dev
libswscale-dev
libavutil-dev
xvfb
xauth
xdotool
libx11-dev
clang
libclang-rt-14-dev
valgrind
"
if [ "${1:-}" = web ]; then
  PACKAGES="$PACKAGES emscripten chromium python3-websocket dpkg-dev"
fi

missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done

if [ -z "$missing" ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
echo "Installing:$missing"
$SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends $missing
