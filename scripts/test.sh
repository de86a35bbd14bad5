#!/usr/bin/env bash
# Installs what is missing, builds everything and runs all tests (the real-X harness,
# label xvfb, on a private Xvfb server with openbox that its wrapper starts and stops);
# then runs the file-format, extraction, window and real-X tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test
jobs=$(nproc)

# The sources stay formatted with the repository's .clang-format.
find Src tests bench fuzz $( [[ -d PreviewLibrary ]] && echo PreviewLibrary ) -name '*.cpp' -o -name '*.h' |
  xargs clang-format --dry-run --Werror

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTO_TESTS=ON -DVELTO_BENCH=ON
cmake --build build -j "$jobs"
ctest --test-dir build --no-tests=error --output-on-failure -j "$jobs" --timeout 600

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELTO_SANITIZE=ON -DVELTO_TESTS=ON -DVELTO_BENCH=OFF
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-sanitize --no-tests=error --output-on-failure -j "$jobs" --timeout 900 -L '^(Platform|Model|Formats|Processing|Batch|Batch/Widgets|Services/.*|Workspace|xvfb|PreviewLibrary)$'
