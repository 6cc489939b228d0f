#!/bin/sh
# Installs the Debian 12 packages VEXIL needs, and only those that are missing.
#
#   tools/install-deps.sh run    what building and running it needs (make run)
#   tools/install-deps.sh test   that and what the tests, fuzzers and the
#                                package check add (make test)
#   tools/install-deps.sh web    that and what the web page's build and its
#                                browser test need
#
# Uses sudo when not run as root. apt-get upgrades no other binary of a
# package's source package on the way (Debian 12's apt would otherwise bring
# dozens of unrelated base packages up to date with one -dev package), and
# waits for the package lock when another apt-get holds it.
set -eu

# Building and running: the compiler, the libraries of the window, the music
# and the recorder (with the loudness meter of its web preset), and file, which cpack's Debian package step calls.
RUN_PACKAGES="
build-essential
cmake
pkg-config
file
zlib1g-dev
libpng-dev
libsdl2-dev
libadplug-dev
libavformat-dev
libavcodec-dev
libswscale-dev
libavutil-dev
libebur128-dev
"

# Testing adds: the test and benchmark frameworks, a virtual X server and a
# sound server for the desktop tests and the README's blocks, DOSBox and nasm
# for the CPU bench's peer, clang and its sanitizer runtimes for the fuzzers,
# valgrind, sox for the song's spectrogram, ffmpeg whose ebur128 filter
# measures the recordings' loudness, what checks the Debian package, the OCR
# engine and imaging library the font's legibility tool reads it with, and
# ImageMagick, whose import takes the window's picture for the README.
TEST_PACKAGES="
libgtest-dev
libgmock-dev
libbenchmark-dev
xvfb
xauth
xdotool
pulseaudio
pulseaudio-utils
dosbox
nasm
libx11-dev
clang
libclang-rt-14-dev
valgrind
sox
ffmpeg
lintian
appstream
tesseract-ocr
python3-pil
imagemagick
"

# The web page adds its compiler, a browser and what drives it.
WEB_PACKAGES="
emscripten
chromium
python3-websocket
dpkg-dev
"

case "${1:-test}" in
  run) PACKAGES="$RUN_PACKAGES" ;;
  test) PACKAGES="$RUN_PACKAGES $TEST_PACKAGES" ;;
  web) PACKAGES="$RUN_PACKAGES $TEST_PACKAGES $WEB_PACKAGES" ;;
  *) echo "usage: $0 [run|test|web]" >&2; exit 2 ;;
esac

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
  if ! command -v sudo >/dev/null 2>&1; then
    echo "tools/install-deps.sh: installing$missing needs root: run it as root, or install sudo" >&2
    exit 2
  fi
  SUDO="sudo"
fi
APT="apt-get -o DPkg::Lock::Timeout=600 -o APT::Get::Upgrade-By-Source-Package=false"
echo "tools/install-deps.sh: installing these Debian packages and what they need:$missing"
$SUDO $APT update -qq
# What apt will do, before it does it: new packages, and the installed ones
# it has to upgrade for them.
plan=$($SUDO $APT install -s --no-install-recommends $missing 2>/dev/null | grep '^Inst ' || true)
new=$(printf '%s' "$plan" | grep -vc '^Inst [^ ]* \[' || true)
upgraded=$(printf '%s' "$plan" | grep '^Inst [^ ]* \[' | awk '{ printf " %s", $2 }')
echo "tools/install-deps.sh: apt installs $new new packages and upgrades $(echo "$upgraded" | wc -w) installed ones${upgraded:+:$upgraded}"
DEBIAN_FRONTEND=noninteractive $SUDO $APT install -y -qq --no-install-recommends $missing
