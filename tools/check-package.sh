#!/bin/sh
# Builds the Debian package from a build folder and checks it as a user and
# Debian's tools would: what it holds, the icon sizes, the metainfo, lintian,
# and the program it carries.
#
#   tools/check-package.sh [BUILD]     (BUILD: a configured build folder, build/)
set -eu
cd "$(dirname "$0")/.."
BUILD="${1:-build}"
JOBS="${JOBS:-$(nproc)}"

fail() { echo "check-package: $*" >&2; exit 1; }

cmake --build "$BUILD" -j "$JOBS" >/dev/null
(cd "$BUILD" && cpack -G DEB) >"${TMPDIR:-/tmp}/vexil-cpack.$$" 2>&1 || { cat "${TMPDIR:-/tmp}/vexil-cpack.$$" >&2; fail "cpack failed"; }
rm -f "${TMPDIR:-/tmp}/vexil-cpack.$$"
version=$(sed -n 's/^project(vexil VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deb="$BUILD/vexil_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $deb"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work/root"
dpkg-deb -f "$deb" Depends >"$work/depends"

for path in usr/bin/vexil usr/share/man/man6/vexil.6.gz usr/share/applications/vexil.desktop \
            usr/share/metainfo/net.quenmordale.vexil.metainfo.xml usr/share/doc/vexil/copyright \
            usr/share/doc/vexil/changelog.gz; do
  [ -f "$work/root/$path" ] || fail "the package has no $path"
done
gzip -t "$work/root/usr/share/man/man6/vexil.6.gz" || fail "the manual page is not gzip"

# The screen saver: the hack beside XScreenSaver's own is the program, and its
# settings file is XML that XScreenSaver's dialog can read.
for path in usr/share/xscreensaver/config/vexil.xml usr/share/applications/screensavers/vexil.desktop; do
  [ -f "$work/root/$path" ] || fail "the package has no $path"
done
[ "$(readlink "$work/root/usr/libexec/xscreensaver/vexil")" = ../../bin/vexil ] ||
  fail "usr/libexec/xscreensaver/vexil is not a link to the program"
if command -v xmllint >/dev/null; then
  xmllint --noout "$work/root/usr/share/xscreensaver/config/vexil.xml" || fail "the XScreenSaver settings are not XML"
fi
# The licence is named where Debian's tools and software centres read it.
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$work/root/usr/share/doc/vexil/copyright" ||
  fail "the copyright file is not in Debian's machine-readable format"
grep -q '^License: GPL-2+$' "$work/root/usr/share/doc/vexil/copyright" || fail "the copyright file names no GPL-2+ licence"
grep -q '<project_license>GPL-2.0-or-later</project_license>' \
  "$work/root/usr/share/metainfo/net.quenmordale.vexil.metainfo.xml" || fail "the metainfo's project_license is not GPL-2.0-or-later"

# Each icon is as large as its folder says: a PNG's width and height are the
# big-endian words at bytes 16 and 20.
for size in 16 32 48 256; do
  icon="$work/root/usr/share/icons/hicolor/${size}x${size}/apps/vexil.png"
  [ -f "$icon" ] || fail "the package has no ${size}x${size} icon"
  dims=$(od -An -tu1 -j16 -N8 "$icon" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}')
  [ "$dims" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $dims"
done

# The shared libraries the program needs are in its dependencies.
for lib in libsdl2 libadplug libavcodec libavformat libebur128 libpng; do
  grep -q "$lib" "$work/depends" || fail "Depends lacks $lib: $(cat "$work/depends")"
done

# The program in the package runs and knows its version.
got=$("$work/root/usr/bin/vexil" --version)
[ "$got" = "vexil $version" ] || fail "the packaged vexil says '$got', not 'vexil $version'"

# The program is hardened as Debian builds its own: a position-independent
# executable with full RELRO (bound at start, read-only after), fortified
# string and print functions and the stack protector.
bin="$work/root/usr/bin/vexil"
readelf -d "$bin" | grep -q 'FLAGS_1.*NOW.*PIE' || fail "the program is not a PIE bound at start: $(readelf -d "$bin" | grep FLAGS)"
readelf -lW "$bin" | grep -q GNU_RELRO || fail "the program has no RELRO segment"
readelf -sW --dyn-syms "$bin" | grep -q '__stack_chk_fail' || fail "the program has no stack protector"
readelf -sW --dyn-syms "$bin" | grep -q '__[a-z]*printf_chk' || fail "the program calls no fortified functions"

if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net --pedantic "$work/root/usr/share/metainfo/net.quenmordale.vexil.metainfo.xml" >"$work/appstream" 2>&1 ||
    { cat "$work/appstream" >&2; fail "the metainfo does not validate"; }
fi

status=0
lintian --fail-on error --display-level ">=warning" "$deb" >"$work/lintian" 2>&1 || status=$?
grep -v "running with root privileges" "$work/lintian" >"$work/said" || true
[ "$status" -eq 0 ] || { cat "$work/said" >&2; fail "lintian reports errors"; }
# Hardening tags are only information to lintian; they fail here.
lintian --display-level ">=info" --tags hardening-no-bindnow,hardening-no-fortify-functions,hardening-no-pie,hardening-no-relro \
  "$deb" >"$work/hardening" 2>&1 || true
if grep -q 'hardening-' "$work/hardening"; then cat "$work/hardening" >&2; fail "lintian finds the program unhardened"; fi
if grep -q . "$work/said"; then
  echo "check-package: lintian warnings:" && cat "$work/said"
fi
echo "check-package: $deb: contents, icons, screen saver, dependencies, version, metainfo and lintian are fine"
