#!/usr/bin/env bash
# Runs every libFuzzer target of fuzz/ for SECONDS each (default 20), from
# seeds written by the program itself (fuzz/SeedWriter). Uses the sanitizer
# build folder of scripts/test-sanitize.sh (ASan + UBSan), building what is
# missing. Targets run side by side, one per core (DRAVIK_SANITIZE_JOBS). A
# finding fails the run with the reproducer under build-asan/fuzz/findings/TARGET/.
#   scripts/fuzz.sh [SECONDS]          all targets
#   DRAVIK_FUZZ_TARGETS="ArchiveFuzz"  only these
#   DRAVIK_FUZZ_RUNS=10000000          stop each target after this many runs instead
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-20}
build=${DRAVIK_ASAN_DIR:-$root/build-asan}
jobs=${DRAVIK_SANITIZE_JOBS:-$(nproc)}
bash "$root/scripts/setup-deps.sh"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None \
    -DCMAKE_CXX_FLAGS="-O1 -gline-tables-only" -DDRAVIK_TEST_OPTIMIZE=-O0 \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DDRAVIK_SANITIZE=address,undefined -DDRAVIK_BUILD_FUZZ=ON -DDRAVIK_BUILD_BENCH=OFF
fi
targets=${DRAVIK_FUZZ_TARGETS:-$(cd "$root/fuzz" && ls *Fuzz.cpp | sed 's/\.cpp$//')}
cmake --build "$build" --parallel "$jobs" --target SeedWriter $targets

fuzzdir="$build/fuzz"
# A smaller quarantine than the default 256 MB: freed pictures held there
# count against -rss_limit_mb and made BatchFileFuzz stop with 31 MB live.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:quarantine_size_mb=64"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/scripts/sanitize/lsan.supp:print_suppressions=0"
rm -rf "$fuzzdir/seeds"
"$fuzzdir/SeedWriter" "$fuzzdir/seeds" "$root/data/frame"

limit=(-max_total_time="$seconds")
if [ -n "${DRAVIK_FUZZ_RUNS:-}" ]; then limit=(-runs="$DRAVIK_FUZZ_RUNS"); fi
fuzz_one() { # target: its whole run, its log in $fuzzdir/TARGET.log, its status in TARGET.status
  local t=$1 status
  local corpus="$fuzzdir/corpus/$t" findings="$fuzzdir/findings/$t"
  mkdir -p "$corpus" "$findings" "$fuzzdir/seeds/$t"
  set +e
  "$fuzzdir/$t" "${limit[@]}" -rss_limit_mb=512 -malloc_limit_mb=64 -timeout=10 \
    -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "$fuzzdir/seeds/$t" > "$fuzzdir/$t.log" 2>&1
  status=$?
  set -e
  echo "$status" > "$fuzzdir/$t.status"
}
# One target per core at a time, each for its full time (a target is one
# process on one thread), then the reports in the targets' order.
running=0
for t in $targets; do
  rm -f "$fuzzdir/$t.status"
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
  echo "fuzz: $t"
  fuzz_one "$t" &
  running=$((running + 1))
done
wait
failed=0
for t in $targets; do
  echo "fuzz: $t:"
  grep -E '^(stat::|==[0-9]+==|SUMMARY|Done|INFO: seed corpus)' "$fuzzdir/$t.log" || true
  if [ "$(cat "$fuzzdir/$t.status" 2>/dev/null)" != 0 ]; then
    echo "fuzz: $t found a fault; reproducer in $fuzzdir/findings/$t, log $fuzzdir/$t.log" >&2
    failed=1
  fi
done
exit "$failed"
