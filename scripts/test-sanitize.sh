#!/usr/bin/env bash
# The whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer
# (clang, its own build folder, which also holds the fuzz targets), then the
# tests labelled "threads" (tests/CMakeLists.txt finds them) under
# ThreadSanitizer (a second folder, which builds those tests only).
#   scripts/test-sanitize.sh [asan|tsan|all]    (default all)
# DRAVIK_SANITIZE_JOBS sets the build's and the tests' parallelism (default:
# every core the run may use); DRAVIK_ASAN_DIR and DRAVIK_TSAN_DIR the
# build folders.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
what=${1:-all}
jobs=${DRAVIK_SANITIZE_JOBS:-$(nproc)}
supp="$root/scripts/sanitize"
bash "$root/scripts/setup-deps.sh"

configure() { # folder sanitizers fuzz
  # Every time: the folder's target list then holds the newest test files.
  # The test code itself at -O0 (quicker to build; the code under test stays
  # at -O1).
  cmake -S "$root" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=None \
    -DCMAKE_CXX_FLAGS="-O1 -gline-tables-only" -DDRAVIK_TEST_OPTIMIZE=-O0 \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DDRAVIK_SANITIZE="$2" -DDRAVIK_BUILD_FUZZ="$3" -DDRAVIK_BUILD_BENCH=OFF >/dev/null
}

if [ "$what" = asan ] || [ "$what" = all ]; then
  build=${DRAVIK_ASAN_DIR:-$root/build-asan}
  configure "$build" address,undefined ON
  # What ctest runs (the layers' link checks are the test command's);
  # scripts/fuzz.sh builds the fuzz targets it runs.
  cmake --build "$build" --parallel "$jobs" --target dravik_suite
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
  # The screenshot test that walks every look and pane runs only when it has
  # somewhere to write.
  (cd "$build" && DRAVIK_SCREENSHOT_DIR="$build/screenshots" ctest --output-on-failure --parallel "$jobs" --timeout 900)
fi

if [ "$what" = tsan ] || [ "$what" = all ]; then
  build=${DRAVIK_TSAN_DIR:-$root/build-tsan}
  configure "$build" thread OFF
  cmake --build "$build" --parallel "$jobs" --target dravik_threads_tests
  if [ -z "$(cd "$build" && ctest -N -L '^threads$' | grep -E '^ +Test +#')" ]; then
    echo "test-sanitize: no tests labelled threads" >&2
    exit 1
  fi
  # The image library's OpenMP runtime is not instrumented.
  export OMP_NUM_THREADS=1
  export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$supp/tsan.supp"
  (cd "$build" && ctest --output-on-failure --parallel "$jobs" --timeout 900 -L '^threads$')
fi
