#!/usr/bin/env bash
# Installs the Debian packages the project needs, only when some are missing.
# dpkg-dev (dpkg-shlibdeps), file and lintian make and check the package.
set -euo pipefail
packages=(
  cmake g++ libgtest-dev libbenchmark-dev
  qt6-base-dev qt6-translations-l10n libgl-dev
  libfbclient2 firebird-dev firebird3.0-server-core firebird3.0-server firebird3.0-utils
  libzint-dev fonts-liberation
  xvfb xauth xdotool imagemagick
  dpkg-dev file lintian
  poppler-utils zbar-tools dmtx-utils
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
