#!/usr/bin/env bash
# Installs what is missing, builds Velto2 and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build-app -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELTO_TESTS=OFF -DVELTO_BENCH=OFF
cmake --build build-app --target Velto2
exec build-app/bin/Velto2 "$@"
