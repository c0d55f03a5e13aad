#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; does nothing when all are present.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    libxml2-dev libzip-dev libisal-dev qt6-base-dev libcli11-dev libgtest-dev
    xvfb xauth imagemagick xml2 clang libclang-rt-14-dev
    fonts-liberation
    bc time zip
    python3-gdal
    help2man bash-completion file dpkg-dev man-db lintian desktop-file-utils appstream
    openbox x11-utils
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
