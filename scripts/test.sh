#!/usr/bin/env bash
# Builds what the tests need (not the benchmarks) and runs the whole test
# suite, in build/ or DRAVIK_BUILD_DIR. A folder this script configures itself
# is set up for testing: clang (installed by setup-deps.sh) with precompiled
# headers builds it in well under half GCC's time, and line tables are all
# the debug information a failing test's backtrace needs. A folder that
# scripts/build.sh configured first keeps its own compiler and flags.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${DRAVIK_BUILD_DIR:-$root/build}
bash "$root/scripts/setup-deps.sh"
if [ ! -f "$build/build.ninja" ]; then
  compiler=()
  if command -v clang++ >/dev/null; then compiler=(-DCMAKE_CXX_COMPILER=clang++); fi
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" "${compiler[@]}"
fi
bash "$root/scripts/build.sh" dravik_tests
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
