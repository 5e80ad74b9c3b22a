#!/usr/bin/env bash
# Installs what is missing, builds and starts the game. Extra arguments go to stackrise.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "stackrise: no display here; drawing one headless frame to build/stackrise.png instead"
  exec build/stackrise --headless --frames 60 --screenshot build/stackrise.png "$@"
fi
exec build/stackrise "$@"
