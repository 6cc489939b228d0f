#!/usr/bin/env bash
# Fetches the Debian source packages the web page compiles (adplug, libbinio,
# zlib, libpng1.6) and unpacks them into DIR, once: when all four are there
# it does nothing. They come with `apt-get source` through a private sources
# list under DIR (the system's own apt configuration is never touched), as
# the released versions of the archive the native packages come from.
#
# Usage: tools/web/fetch-sources.sh DIR
set -euo pipefail

DEPS=${1:?usage: tools/web/fetch-sources.sh DIR}
PACKAGES="adplug libbinio zlib libpng1.6"

unpacked() {
    local p
    for p in $PACKAGES; do
        ls -d "$DEPS/$p"-*/ >/dev/null 2>&1 || return 1
    done
}
unpacked && exit 0

echo "web: fetching the Debian sources of $PACKAGES"
rm -rf "$DEPS"
mkdir -p "$DEPS"
DEPS=$(cd "$DEPS" && pwd)
apt=$DEPS/apt
mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial"
# The archive's own suites as deb-src; the security suite keeps only the
# newest sources, so the released versions are taken from the archive.
if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    list=$apt/src.sources
    awk 'BEGIN { RS = ""; ORS = "\n\n" } !/debian-security/' /etc/apt/sources.list.d/debian.sources |
        sed 's/^Types: deb$/Types: deb-src/' >"$list"
else
    list=$apt/src.list
    grep -h '^deb ' /etc/apt/sources.list | grep -v debian-security | sed 's/^deb /deb-src /' >"$list"
fi
opts=(-o Dir::Etc::sourcelist="$list" -o Dir::Etc::sourceparts=/nonexistent
    -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache"
    -o APT::Sandbox::User="$(id -un)")
apt-get "${opts[@]}" -qq update
# shellcheck disable=SC2086 # one word a package
(cd "$DEPS" && apt-get "${opts[@]}" -qq source --download-only $PACKAGES)
for dsc in "$DEPS"/*.dsc; do
    # apt has checked the files against the archive's signed index; the
    # signature of the .dsc itself needs a keyring we do not install.
    (cd "$DEPS" && dpkg-source -x "$dsc" >/dev/null 2>"$dsc.log") || { cat "$dsc.log" >&2; exit 1; }
done
unpacked || { echo "web: the Debian sources in $DEPS are incomplete" >&2; exit 1; }
