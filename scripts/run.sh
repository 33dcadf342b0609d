#!/usr/bin/env bash
# Builds the program and starts it from data/, where the frame and background folders are.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/build.sh"
cd "$root/data"
exec "${DRAVIK_BUILD_DIR:-$root/build}/dravik-photo" "$@"
