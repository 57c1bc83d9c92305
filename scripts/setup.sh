#!/usr/bin/env bash
# Installs what KV Satzpult needs to build, run and test on Debian 12. Installs only what is missing.
set -euo pipefail

PACKAGES=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-base-private-dev libqt6sql6-sqlite qt6-translations-l10n libgl-dev
    libx11-dev libxtst-dev
    fonts-dejavu-core
    xvfb xauth matchbox-window-manager openbox x11-utils poppler-utils
    openssl ca-certificates
    shared-mime-info libglib2.0-bin
    clang-14 libclang-rt-14-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    SUDO=()
elif command -v sudo >/dev/null 2>&1; then
    SUDO=(sudo)
else
    echo "Bitte als root installieren:"
    echo "  apt-get update && apt-get install -y ${missing[*]}"
    exit 1
fi
echo "Installiere: ${missing[*]}"
"${SUDO[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${SUDO[@]}" apt-get install -y -qq "${missing[@]}"
