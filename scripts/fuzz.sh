#!/usr/bin/env bash
# Builds the libFuzzer entry points with clang, gathers a seed corpus from the tests'
# fixtures and runs every entry point for the given number of seconds (default 60).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
corpus="$PWD/build-fuzz/corpus"
mkdir -p "$corpus"
VELTO_FUZZ_CORPUS="$corpus" ctest --test-dir build -j "$jobs" -L '^(Platform|Model|Formats|Processing|PreviewLibrary)$' > /dev/null

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DVELTO_FUZZ=ON -DVELTO_TESTS=OFF -DVELTO_BENCH=OFF
cmake --build build-fuzz -j "$jobs"
for fuzzer in build-fuzz/fuzz/*Fuzz; do
  name=$(basename "$fuzzer" Fuzz)
  mkdir -p "$corpus/$name"
  echo "== $name for ${seconds}s"
  ASAN_OPTIONS=detect_leaks=0 "$fuzzer" -max_total_time="$seconds" -max_len=65536 "$corpus/$name"
done
