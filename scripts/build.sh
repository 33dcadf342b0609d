#!/usr/bin/env bash
# Configures and builds the project into build/ (Ninja), or into
# DRAVIK_BUILD_DIR when set. Used by run.sh and test.sh.
#   scripts/build.sh [TARGET...]     everything (the benchmarks too), or these targets
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup-deps.sh"
build=${DRAVIK_BUILD_DIR:-$root/build}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$build" --parallel "$(nproc)" "${targets[@]}"
