#!/usr/bin/env bash
# Builds what the tests need (not the benchmarks) and runs the whole test
# suite, in build/ or DRAVIK_BUILD_DIR.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/build.sh" dravik_tests
cd "${DRAVIK_BUILD_DIR:-$root/build}"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
