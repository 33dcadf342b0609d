#!/usr/bin/env bash
# The whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer
# (clang, its own build folder, which also holds the fuzz targets), then the
# thread tests under ThreadSanitizer (a second folder).
#   scripts/test-sanitize.sh [asan|tsan|all]    (default all)
# DRAVIK_SANITIZE_JOBS sets the build's and the tests' parallelism (default:
# every core the run may use).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
what=${1:-all}
jobs=${DRAVIK_SANITIZE_JOBS:-$(nproc)}
supp="$root/scripts/sanitize"
bash "$root/scripts/setup-deps.sh"

configure() { # folder sanitizers fuzz
  # Every time: the folder's target list then holds the newest test files.
  cmake -S "$root" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=None \
    -DCMAKE_CXX_FLAGS="-O1 -gline-tables-only" \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    $(command -v ccache >/dev/null && echo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache) \
    -DDRAVIK_SANITIZE="$2" -DDRAVIK_BUILD_FUZZ="$3" -DDRAVIK_BUILD_BENCH=OFF >/dev/null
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
  # Only the test executables of code that starts threads: the worker queue,
  # the pool task, the cancellable send, the conversion, the batch preview,
  # both frame-list loaders (batch home page, image settings frame tab) and
  # the thumbnail loaders (common list, browser views).
  pattern='^(framework_(WorkerQueue|CancellableSend|PoolTask)|batch_(Conversion|PreviewWorker|ControlPages)'
  pattern+='|collage_ImageSettingsDlg|common_ThumbnailList(View)?|browser_(ThumbnailView|FolderView))Test$'
  targets=$(ninja -C "$build" -t targets all | sed -n 's/^tests\/\([A-Za-z0-9_]*\): .*/\1/p' |
            grep -E "$pattern" | sort -u)
  echo "test-sanitize: ThreadSanitizer on:" $targets
  cmake --build "$build" --parallel "$jobs" --target $targets
  # ctest by number: the tests of exactly these executables, whatever else
  # an earlier run left built in the folder.
  numbers=$(cd "$build" && ctest --show-only=json-v1 |
            jq -r --arg t "$(echo $targets)" '($t | split(" ")) as $want
              | .tests | to_entries[]
              | select(.value.command[0] // "" | split("/") | last | IN($want[]))
              | .key + 1' | paste -sd, -)
  if [ -z "$numbers" ]; then
    echo "test-sanitize: no ThreadSanitizer tests found" >&2
    exit 1
  fi
  # The image library's OpenMP runtime is not instrumented.
  export OMP_NUM_THREADS=1
  export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$supp/tsan.supp"
  (cd "$build" && ctest --output-on-failure --parallel "$jobs" --timeout 900 -I "0,0,0,$numbers")
fi
