#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
export SDL_AUDIODRIVER=dummy LP_NUM_THREADS=1
ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 600
