#!/usr/bin/env bash
# Installs what is missing, builds, and starts KV Satzpult on the bundled sample library.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
# Only the program and the sample library: the tests and benchmarks wait for scripts/test.sh.
scripts/build.sh kvsatzpult sample_database
exec build/kvsatzpult "$@"
