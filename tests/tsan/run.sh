#!/bin/sh
# Configures, builds and runs the thread tests under ThreadSanitizer.
# Usage: run.sh SOURCE_DIR BUILD_DIR CXX_COMPILER
set -eu
source_dir=$1
build_dir=$2
compiler=$3
cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER="$compiler" >/dev/null
cmake --build "$build_dir" -j 4 >/dev/null
# ThreadSanitizer needs its fixed memory layout; on kernels with much address
# randomisation it only gets it with randomisation off for the process.
run=""
if setarch "$(uname -m)" -R true 2>/dev/null; then run="setarch $(uname -m) -R"; fi
for test in music_threads_tsan desktop_threads_tsan; do
  TSAN_OPTIONS=halt_on_error=1 $run "$build_dir/$test"
done
