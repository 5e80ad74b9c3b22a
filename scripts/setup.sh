#!/usr/bin/env bash
# Installs what the build needs (Debian 12, as root) and builds stackrise.
# Usage: scripts/setup.sh [BUILD_DIR] [extra cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh

PACKAGES=(
  g++ cmake make pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libx11-dev libglm-dev libbullet-dev libtweeny-dev libstb-dev
  nlohmann-json3-dev libcli11-dev libsqlite3-dev sqlite3
  libcurl4-openssl-dev libcpp-httplib-dev
  libgles-dev libegl-dev libgl1-mesa-dri fonts-dejavu-core
  xvfb xauth
  clang libclang-rt-14-dev
  libpq-dev libhiredis-dev libsodium-dev libcpp-httplib-dev postgresql redis-server
)

install_missing "${PACKAGES[@]}"

BUILD_DIR=${1:-build}
shift || true
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"
