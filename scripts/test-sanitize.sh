#!/usr/bin/env bash
# The whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer
# (clang, its own build folder, which also holds the fuzz targets), then the
# thread tests under ThreadSanitizer (a second folder).
#   scripts/test-sanitize.sh [asan|tsan|all]    (default all)
# DRAVIK_SANITIZE_JOBS sets the build's and the tests' parallelism (default 4).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
what=${1:-all}
jobs=${DRAVIK_SANITIZE_JOBS:-4}
supp="$root/scripts/sanitize"
bash "$root/scripts/setup-deps.sh"

configure() { # folder sanitizers fuzz
  if [ ! -f "$1/build.ninja" ]; then
    cmake -S "$root" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=None \
      -DCMAKE_CXX_FLAGS="-O1 -gline-tables-only" \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      $(command -v ccache >/dev/null && echo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache) \
      -DDRAVIK_SANITIZE="$2" -DDRAVIK_BUILD_FUZZ="$3" -DDRAVIK_BUILD_BENCH=OFF
  fi
}

if [ "$what" = asan ] || [ "$what" = all ]; then
  build=${DRAVIK_ASAN_DIR:-$root/build-asan}
  configure "$build" address,undefined ON
  cmake --build "$build" --parallel "$jobs"
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
  (cd "$build" && ctest --output-on-failure --parallel "$jobs" --timeout 900)
fi

if [ "$what" = tsan ] || [ "$what" = all ]; then
  build=${DRAVIK_TSAN_DIR:-$root/build-tsan}
  configure "$build" thread OFF
  # Only the tests of code with worker threads.
  pattern='(WorkerQueue|CancellableSend|Conversion|Preview|FrameList|FramePreview|Thumbnail)[A-Za-z]*Test'
  targets=$(ninja -C "$build" -t targets all | sed -n 's/^\(tests\/[A-Za-z0-9_]*\): .*/\1/p' |
            grep -E "$pattern\$" | sed 's|^tests/||' | sort -u)
  echo "test-sanitize: ThreadSanitizer on: $targets"
  cmake --build "$build" --parallel "$jobs" --target $targets
  # The image library's OpenMP runtime is not instrumented.
  export OMP_NUM_THREADS=1
  export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$supp/tsan.supp"
  (cd "$build" && ctest --output-on-failure --parallel "$jobs" --timeout 900 \
     -R '^(WorkerQueue|CancellableSend|Conversion|Preview|FrameList|FramePreview|Thumbnail)' -E NOT_BUILT)
fi
