#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need.
# A no-op when everything is present; fails loudly when an install fails.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-image-formats-plugins
  libgl-dev libxkbcommon-dev libx11-dev
  libgraphicsmagick++1-dev graphicsmagick libpng-dev
  libgtest-dev libgmock-dev libbenchmark-dev libvips-tools
  fonts-liberation2 xvfb xauth
  desktop-file-utils shared-mime-info
  clang libclang-rt-14-dev lld jq ccache
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
if ! $SUDO apt-get install -y --no-install-recommends "${missing[@]}"; then
  echo "setup-deps: apt-get install failed for: ${missing[*]}" >&2
  exit 1
fi
