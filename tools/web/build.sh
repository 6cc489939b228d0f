#!/usr/bin/env bash
# Builds the intro as a web page into build-web/ (or $1): index.html, the
# intro's WebAssembly module and its loader, the music worklet and its module.
#
# Everything comes from the Debian archive: emscripten through apt-get, and
# libadplug, libbinio, zlib and libpng as Debian source packages, fetched once
# into OUT/work/deps (tools/web/fetch-sources.sh). The page is then built by
# this CMake project under emscripten's toolchain in OUT/work/cmake
# (cmake/WebBuild.cmake, src/host/web/CMakeLists.txt), which also builds the
# native generators of the font strip, the song and the icon.
#
# Usage: tools/web/build.sh [OUT]        JOBS=N to set the parallel compiles
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
OUT=$(mkdir -p "${1:-$ROOT/build-web}" && cd "${1:-$ROOT/build-web}" && pwd)
WORK=$OUT/work
JOBS=${JOBS:-8}

"$ROOT/tools/install-deps.sh" web
export EM_CACHE=${EM_CACHE:-}  # emscripten's frozen cache of system libraries
[ -n "$EM_CACHE" ] || unset EM_CACHE

"$ROOT/tools/web/fetch-sources.sh" "$WORK/deps"
# The folders of the page's build before CMake made it.
rm -rf "$WORK/include" "$WORK/native" "$WORK/obj"

emcmake cmake -S "$ROOT" -B "$WORK/cmake" -DCMAKE_BUILD_TYPE=Release -DVEXIL_WERROR=ON \
    -DVEXIL_DEBIAN_SOURCES="$WORK/deps" -DVEXIL_WEB_PAGE_DIR="$OUT"
cmake --build "$WORK/cmake" -j "$JOBS"

files=$(ls "$OUT" | grep -vx work)
total=$(cd "$OUT" && cat $files | wc -c)
printf 'web: wrote %s: %s(%d bytes in all)\n' "$OUT" "$(echo "$files" | tr '\n' ' ')" "$total"
