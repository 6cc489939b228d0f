#!/usr/bin/env bash
# Builds the intro as a web page into build-web/ (or $1): index.html, the
# intro's WebAssembly module and its loader, the music worklet and its module.
#
# Everything comes from the Debian archive: emscripten through apt-get, and
# libadplug, libbinio, zlib and libpng as Debian source packages, fetched with
# `apt-get source` through a private sources list under the build folder (the
# system's own apt configuration is never touched) and compiled with em++.
# The generated tables (font strip, song) come from the native generators.
#
# Usage: tools/web/build.sh [OUT]        JOBS=N to set the parallel compiles
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
OUT=$(mkdir -p "${1:-$ROOT/build-web}" && cd "${1:-$ROOT/build-web}" && pwd)
WORK=$OUT/work
JOBS=${JOBS:-8}

# ---------------------------------------------------------------------------
# The native sources the page is made of, relative to src/. This is the one
# list to change when files move.
#
# The intro itself: every source of these folders (as the native build takes).
CORE_FOLDERS="core/intro core/machine core/picture core/effects core/text"
# The host's rooms the main module takes whole: the virtual machine of
# `vexil --headless` for the page's virtual-time mode, and what it stands on.
HOST_ROOMS="host/system host/pc host/pictures host/audio host/vm"
# The command line, that reads the page's query.
HOST_SOURCES="host/command_line.cpp host/option_table.cpp"
# The music kit for the worklet's module.
WORKLET_MUSIC_SOURCES="
host/audio/module_provider.cpp
host/audio/opl_emulator.cpp
host/audio/opl_fade_filter.cpp
host/audio/opl_music.cpp
host/audio/resampler.cpp
"
# The web host.
WEB_SOURCES="host/web/web_main.cpp host/web/web_machine.cpp host/web/web_music.cpp host/web/web_query.cpp host/web/adplug_database.cpp"
WORKLET_SOURCES="host/web/music_worklet_module.cpp host/web/adplug_database.cpp"
# Native targets that write the generated core sources into generated/, and
# the program's icon for the page's manifest.
# The include roots, as the native libraries export them: the core's, each
# room's public headers and the hosts' settings. A room's own headers sit
# beside its sources, which name them plainly; no root reaches them.
INCLUDE_ROOTS="core host/system/include host/pc/include host/pictures/include host/audio/include host/vm/include
host/vm/settings host/desktop/settings host/recording/settings host/include"
GENERATOR_TARGETS="vexil_font_strip vexil_intro_song app_icon"
# The page's files as they are served, in the order it loads them.
PAGE_FILES="index.html vexil-page.js vexil-worker.js vexil.js vexil.wasm music-worklet.js music.wasm manifest.webmanifest icon-192.png icon-512.png sw.js"
# ---------------------------------------------------------------------------

# libadplug: the HSC replay and the four OPL emulators the music kit offers.
ADPLUG_SOURCES="hsc.cpp player.cpp fprovide.cpp debug.c nemuopl.cpp nukedopl.c emuopl.cpp fmopl.c adlibemu.c woodyopl.cpp"
BINIO_SOURCES="binio.cpp binfile.cpp binstr.cpp"
ZLIB_SOURCES="adler32.c crc32.c deflate.c inffast.c inflate.c inftrees.c trees.c zutil.c compress.c uncompr.c"
PNG_SOURCES="png.c pngerror.c pngget.c pngmem.c pngpread.c pngread.c pngrio.c pngrtran.c pngrutil.c pngset.c pngtrans.c pngwio.c pngwrite.c pngwtran.c pngwutil.c"

step() { printf 'web: %s\n' "$*"; }

# --- tools -----------------------------------------------------------------
"$ROOT/tools/install-deps.sh" web
export NODE_PATH=/usr/share/nodejs  # emscripten's linker needs acorn from here
export EM_CACHE=${EM_CACHE:-}       # its frozen cache of system libraries
[ -n "$EM_CACHE" ] || unset EM_CACHE

# --- Debian sources --------------------------------------------------------
DEPS=$WORK/deps
fetch_sources() {
    local apt=$DEPS/apt
    mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial"
    # The archive's own suites as deb-src; the security suite keeps only the
    # newest sources, so the released versions are taken from the archive.
    local list
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        list=$apt/src.sources
        awk 'BEGIN { RS = ""; ORS = "\n\n" } !/debian-security/' /etc/apt/sources.list.d/debian.sources |
            sed 's/^Types: deb$/Types: deb-src/' >"$list"
    else
        list=$apt/src.list
        grep -h '^deb ' /etc/apt/sources.list | grep -v debian-security | sed 's/^deb /deb-src /' >"$list"
    fi
    local opts=(-o Dir::Etc::sourcelist="$list" -o Dir::Etc::sourceparts=/nonexistent
        -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache"
        -o APT::Sandbox::User="$(id -un)")
    apt-get "${opts[@]}" -qq update
    (cd "$DEPS" && apt-get "${opts[@]}" -qq source --download-only adplug libbinio zlib libpng1.6)
    for dsc in "$DEPS"/*.dsc; do
        # apt has checked the files against the archive's signed index; the
        # signature of the .dsc itself needs a keyring we do not install.
        (cd "$DEPS" && dpkg-source -x "$dsc" >/dev/null 2>"$dsc.log") || { cat "$dsc.log" >&2; exit 1; }
    done
}
if ! ls -d "$DEPS"/adplug-*/ "$DEPS"/libbinio-*/ "$DEPS"/zlib-*/ "$DEPS"/libpng1.6-*/ >/dev/null 2>&1; then
    step "fetching the Debian sources of adplug, libbinio, zlib and libpng"
    rm -rf "$DEPS"
    mkdir -p "$DEPS"
    fetch_sources
fi
ADPLUG=$(ls -d "$DEPS"/adplug-*/ | head -1)src
BINIO=$(ls -d "$DEPS"/libbinio-*/ | head -1)src
ZLIB=$(ls -d "$DEPS"/zlib-*/ | head -1)
ZLIB=${ZLIB%/}
PNG=$(ls -d "$DEPS"/libpng1.6-*/ | head -1)
PNG=${PNG%/}

# Headers laid out as the native packages install them.
INCLUDE=$WORK/include
mkdir -p "$INCLUDE/libbinio"
ln -sfn "$ADPLUG" "$INCLUDE/adplug"
cp "$BINIO"/binfile.h "$BINIO"/binstr.h "$BINIO"/binwrap.h "$INCLUDE/libbinio/"
# Debian's tarball has no configure: the values the native header holds.
sed -e 's/@ENABLE_STRING@/1/' -e 's/@ENABLE_IOSTREAM@/1/' -e 's/@ISO_STDLIB@/1/' -e 's/@WITH_MATH@/1/' \
    -e 's/@TYPE_INT@/long long/' -e 's/@TYPE_FLOAT@/long double/' "$BINIO/binio.h.in" >"$INCLUDE/libbinio/binio.h.new"
cmp -s "$INCLUDE/libbinio/binio.h.new" "$INCLUDE/libbinio/binio.h" 2>/dev/null || mv "$INCLUDE/libbinio/binio.h.new" "$INCLUDE/libbinio/binio.h"
rm -f "$INCLUDE/libbinio/binio.h.new"
cp -u "$PNG/scripts/pnglibconf.h.prebuilt" "$INCLUDE/pnglibconf.h"
for h in png.h pngconf.h; do cp -u "$PNG/$h" "$INCLUDE/"; done
for h in zlib.h zconf.h; do cp -u "$ZLIB/$h" "$INCLUDE/"; done

# --- generated core sources ------------------------------------------------
NATIVE=$WORK/native
step "generating the font strip and the song (native)"
cmake -S "$ROOT" -B "$NATIVE" -DCMAKE_BUILD_TYPE=Release -DVEXIL_BUILD_TESTS=OFF -DVEXIL_BUILD_BENCH=OFF \
    -DVEXIL_DESKTOP=OFF -DVEXIL_RECORDING=OFF >/dev/null
cmake --build "$NATIVE" -j "$JOBS" --target $GENERATOR_TARGETS >/dev/null
GENERATED=$(ls "$NATIVE"/generated/*.cpp)

# --- compiling -------------------------------------------------------------
OBJ=$WORK/obj
mkdir -p "$OBJ"
OPT=(-O2)
ROOTS=()
for include_root in $INCLUDE_ROOTS; do ROOTS+=(-I"$ROOT/src/$include_root"); done
CXXWARN=(-Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wno-missing-field-initializers -Werror)
OUR_FLAGS=(-std=c++20 "${OPT[@]}" -fexceptions -DVEXIL_OPTION_DOCS=0 "${CXXWARN[@]}" "${ROOTS[@]}" -isystem "$INCLUDE" -isystem "$INCLUDE/libbinio")
LIB_CXX_FLAGS=("${OPT[@]}" -fexceptions -w -Dstricmp=strcasecmp -isystem "$INCLUDE" -isystem "$INCLUDE/libbinio")
LIB_C_FLAGS=("${OPT[@]}" -w -Dstricmp=strcasecmp -isystem "$INCLUDE" -DHAVE_UNISTD_H)
# The worklet's module: no exceptions (nothing there throws but allocation,
# which ends the module as it would end the audio thread).
WORKLET_FLAGS=(-std=c++20 "${OPT[@]}" "${CXXWARN[@]}" "${ROOTS[@]}" -isystem "$INCLUDE" -isystem "$INCLUDE/libbinio")
WORKLET_LIB_FLAGS=("${OPT[@]}" -w -Dstricmp=strcasecmp -isystem "$INCLUDE" -isystem "$INCLUDE/libbinio")

# An object is rebuilt when it is missing, when its flags changed, or when the
# source or a header it read is newer.
stale() {
    local obj=$1 flags=$2
    [ -f "$obj" ] && [ -f "$obj.d" ] && [ -f "$obj.flags" ] || return 0
    [ "$(cat "$obj.flags")" = "$flags" ] || return 0
    local dep
    for dep in $(sed -e 's/^[^:]*://' -e 's/\\$//' "$obj.d"); do
        [ "$dep" -nt "$obj" ] && return 0
    done
    return 1
}

# compile SET COMPILER SOURCE FLAGS...: the object's path goes to $SET.list.
compile() {
    local set=$1 cc=$2 src=$3
    shift 3
    local name
    name=$(printf '%s' "$src" | sed -e "s|^$ROOT/||" -e "s|^$WORK/||" -e 's|/|_|g')
    local obj=$OBJ/$set/$name.o
    echo "$obj" >>"$OBJ/$set.list"
    local flags="$cc $*"
    stale "$obj" "$flags" || return 0
    mkdir -p "$OBJ/$set"
    echo "  $name"
    (
        "$cc" "$@" -MMD -MF "$obj.d" -c "$src" -o "$obj"
        printf '%s' "$flags" >"$obj.flags"
    ) &
    while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do wait -n; done
}

wait_all() {
    local failed=0 pid
    for pid in $(jobs -rp); do wait "$pid" || failed=1; done
    wait || failed=1
    [ "$failed" = 0 ] || { echo "web: a compile failed" >&2; exit 1; }
}

step "compiling"
rm -f "$OBJ"/*.list
core=()
for folder in $CORE_FOLDERS $HOST_ROOMS; do
    for f in "$ROOT/src/$folder"/*.cpp; do [ -e "$f" ] && core+=("$f"); done
done
for f in "${core[@]}" $GENERATED; do compile main em++ "$f" "${OUR_FLAGS[@]}"; done
for f in $HOST_SOURCES $WEB_SOURCES; do compile main em++ "$ROOT/src/$f" "${OUR_FLAGS[@]}"; done
for f in $WORKLET_MUSIC_SOURCES $WORKLET_SOURCES; do compile worklet em++ "$ROOT/src/$f" "${WORKLET_FLAGS[@]}"; done
for f in $ADPLUG_SOURCES $BINIO_SOURCES; do
    case $f in
        *.c) src=$ADPLUG/$f; cc=emcc; flags=("${LIB_C_FLAGS[@]}") ;;
        *) src=$ADPLUG/$f; [ -e "$src" ] || src=$BINIO/$f; cc=em++; flags=("${LIB_CXX_FLAGS[@]}") ;;
    esac
    compile main "$cc" "$src" "${flags[@]}"
    if [ "$cc" = emcc ]; then compile worklet emcc "$src" "${flags[@]}"; else compile worklet em++ "$src" "${WORKLET_LIB_FLAGS[@]}"; fi
done
for f in $ZLIB_SOURCES; do compile main emcc "$ZLIB/$f" "${LIB_C_FLAGS[@]}"; done
for f in $PNG_SOURCES; do compile main emcc "$PNG/$f" "${LIB_C_FLAGS[@]}"; done
wait_all

# --- linking ---------------------------------------------------------------
# A module is linked again when an object or the link's own input is newer.
newer_than() {
    local out=$1 f
    shift
    [ -f "$out" ] || return 0
    for f in "$@"; do [ "$f" -nt "$out" ] && return 0; done
    return 1
}
PAGE=$ROOT/src/host/web/page
# The intro's module, run in the page's worker: the real-time host and the
# virtual machine. Asyncify lets the intro's blocking waits (a retrace, a
# key, the first gesture) give the worker back to the browser until the
# awaited event.
if newer_than "$OUT/vexil.wasm" $(cat "$OBJ/main.list") "$ROOT/src/host/web/web_host_library.js" "$0"; then
    step "linking vexil.wasm"
    em++ $(cat "$OBJ/main.list") -o "$OUT/vexil.js" "${OPT[@]}" -fexceptions \
        --js-library "$ROOT/src/host/web/web_host_library.js" \
        -sMODULARIZE=1 -sEXPORT_NAME=createVexil -sENVIRONMENT=worker -sINVOKE_RUN=0 -sEXIT_RUNTIME=0 \
        -sALLOW_MEMORY_GROWTH=1 -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536 \
        -sASYNCIFY_IMPORTS='["vexil_web_sleep_until","vexil_web_wait_key","vexil_web_open_audio"]' \
        -sEXPORTED_RUNTIME_METHODS='["callMain","FS"]' -sEXPORTED_FUNCTIONS='["_main"]'
fi
# The music's module for the AudioWorklet: standalone, instantiated there from
# the bytes the page hands over.
if newer_than "$OUT/music.wasm" $(cat "$OBJ/worklet.list") "$0"; then
    step "linking music.wasm"
    em++ $(cat "$OBJ/worklet.list") -o "$OUT/music.wasm" "${OPT[@]}" --no-entry -sSTANDALONE_WASM=1 \
        -sALLOW_MEMORY_GROWTH=0 -sINITIAL_MEMORY=4194304 -sTOTAL_STACK=262144 \
        -sEXPORTED_FUNCTIONS='["_music_create","_music_buffer","_music_start","_music_fade","_music_stop","_music_render","_music_module_buffer"]'
fi
cp "$PAGE/index.html" "$PAGE/vexil-page.js" "$PAGE/vexil-worker.js" "$PAGE/music-worklet.js" "$PAGE/manifest.webmanifest" "$OUT/"
for size in 192 512; do "$NATIVE/tools/app_icon" "$size" "$OUT/icon-$size.png"; done
# The service worker's cache is named after everything it keeps.
version=$(cd "$OUT" && cat $(echo "$PAGE_FILES" | sed 's/ sw\.js//') | sha256sum | cut -c1-16)
sed "s/@VERSION@/$version/" "$PAGE/sw.js" >"$OUT/sw.js"

total=0
for f in $PAGE_FILES; do
    total=$((total + $(stat -c %s "$OUT/$f")))
done
step "wrote $OUT: $(ls "$OUT" | grep -vx work | tr '\n' ' ')($total bytes in all)"
