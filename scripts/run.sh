#!/usr/bin/env bash
# Installs what is missing, builds Velto2 and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build-app -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELTO_TESTS=OFF -DVELTO_BENCH=OFF
cmake --build build-app --target Velto2
# The build tree's presets come first, as an installation's would.
export XDG_DATA_DIRS="$PWD/build-app/share:${XDG_DATA_DIRS:-/usr/local/share:/usr/share}"
exec build-app/bin/Velto2 "$@"
