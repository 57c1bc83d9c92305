#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest; then the fuzz targets'
# stored inputs and a short fixed-seed run, and the whole suite once more under ASan and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
cd build
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
cd ..
scripts/fuzz.sh ci
scripts/asan.sh
