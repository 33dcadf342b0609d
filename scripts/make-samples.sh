#!/usr/bin/env bash
# Draws the sample frames (data/frame) and backgrounds (data/background) with GraphicsMagick.
# The generator is compiled on the fly; its output is deterministic and committed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
c++ -std=c++20 -O2 -Wall -Wextra -o "$work/make-samples" "$root/scripts/make-samples.cpp" \
    $(pkg-config --cflags --libs GraphicsMagick++)
mkdir -p "$root/data/frame" "$root/data/background"
"$work/make-samples" "$root/data"
ls -l "$root/data/frame" "$root/data/background"
