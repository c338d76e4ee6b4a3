#!/usr/bin/env bash
# Makes the Debian package quarzola_<version>_amd64.deb in the project's folder
# from a Release build, and checks it with lintian. Install it with
#   sudo apt install ./quarzola_<version>_amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
# What the package holds, not the tests.
cmake --build build -j2 --target quarzola package_files
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/CMakeCache.txt)"
deb="quarzola_${version}_amd64.deb"
rm -rf build/package
(cd build && cpack -G DEB -B "$PWD/package" >/dev/null)
mv "build/package/$deb" .
lintian --fail-on error "$deb"
echo "$deb"
