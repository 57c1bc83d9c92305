#!/usr/bin/env bash
# Configures and builds into ./build (Ninja, Release with debug info). Names given as arguments
# build only those targets; without any, everything is built, the tests and benchmarks included.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=()
for target in "$@"; do
    targets+=(--target "$target")
done
cmake --build build --parallel "$(nproc)" "${targets[@]}"
