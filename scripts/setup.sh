#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any is missing.
set -euo pipefail

packages=(g++ cmake ninja-build libgtest-dev libbenchmark-dev libicu-dev libsodium-dev pkg-config
          qt6-base-dev qt6-charts-dev libqt6opengl6-dev xvfb xauth poppler-utils libsqlite3-dev libpugixml-dev
          libxlsxwriter-dev python3-openpyxl libcli11-dev nlohmann-json3-dev libpq-dev postgresql
          dpkg-dev desktop-file-utils appstream lintian libxml2-utils)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
"${sudo[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
