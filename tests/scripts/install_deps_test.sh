#!/bin/sh
# tools/install-deps.sh as a user who is not root and has no sudo, on a
# system that lacks every package: one line on stderr naming what is missing
# and what to do, exit 2, and apt never called.
#   install_deps_test.sh SOURCE_DIR
set -u
source_dir=$1
bin=$(mktemp -d)
trap 'rm -rf "$bin"' EXIT

# A PATH of the script's own tools and stand-ins: no sudo on it, id says a
# plain user, dpkg-query knows no package, apt-get leaves a mark if called.
for tool in grep awk wc; do ln -s "$(command -v $tool)" "$bin/$tool"; done
printf '#!/bin/sh\necho 1000\n' > "$bin/id"
printf '#!/bin/sh\nexit 1\n' > "$bin/dpkg-query"
printf '#!/bin/sh\ntouch "%s/apt-called"\n' "$bin" > "$bin/apt-get"
chmod +x "$bin/id" "$bin/dpkg-query" "$bin/apt-get"

status=0
for list in run test; do
  PATH=$bin /bin/sh "$source_dir/tools/install-deps.sh" "$list" > "$bin/out" 2> "$bin/err"
  code=$?
  if [ "$code" -ne 2 ]; then echo "FAIL ($list): exit $code, not 2"; status=1; fi
  if [ "$(wc -l < "$bin/err")" -ne 1 ]; then echo "FAIL ($list): stderr is not one line:"; cat "$bin/err"; status=1; fi
  if ! grep -q 'needs root' "$bin/err" || ! grep -q ' file ' "$bin/err"; then
    echo "FAIL ($list): stderr does not say that root is needed for the missing packages:"; cat "$bin/err"; status=1
  fi
  if [ -s "$bin/out" ]; then echo "FAIL ($list): wrote to stdout:"; cat "$bin/out"; status=1; fi
  if [ -e "$bin/apt-called" ]; then echo "FAIL ($list): apt-get was called"; status=1; fi
done
[ "$status" -eq 0 ] && echo "install-deps.sh refuses in one line without root or sudo"
exit $status
