#!/usr/bin/env bash
# Installs what is missing, builds, and starts KV Satzpult on the bundled sample library.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
exec build/kvsatzpult "$@"
