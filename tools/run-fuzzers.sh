#!/bin/sh
# Builds the libFuzzer targets with clang (ASan + UBSan) and runs each for a
# bounded time over its corpus in tests/fuzz/. New inputs found go to a
# scratch folder, so the run leaves the kept corpus as it was.
set -eu
cd "$(dirname "$0")/.."
SECONDS_EACH="${FUZZ_SECONDS:-30}"
BUILD="${FUZZ_BUILD:-build-fuzz}"
JOBS="${JOBS:-$(nproc)}"

CC=clang CXX=clang++ cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXIL_FUZZ=ON \
  -DVEXIL_SANITIZE="address,undefined,fuzzer-no-link" -DVEXIL_BUILD_TESTS=OFF -DVEXIL_BUILD_BENCH=OFF >/dev/null
targets=$(cd fuzz && ls *_fuzz.cpp | sed 's/\.cpp$//')
cmake --build "$BUILD" -j "$JOBS" --target $targets

status=0
for t in $targets; do
  corpus="tests/fuzz/${t%_fuzz}"
  scratch=$(mktemp -d)
  echo "fuzzing $t for ${SECONDS_EACH}s (corpus $corpus)"
  if ! "$BUILD/fuzz/$t" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$scratch/" "$scratch" "$corpus" > "$scratch/log" 2>&1; then
    tail -40 "$scratch/log"
    echo "FAIL: $t (crash inputs in $scratch)"
    status=1
  else
    grep -E "stat::number_of_executed_units|Done" "$scratch/log" | tail -2
    rm -rf "$scratch"
  fi
done
exit $status
