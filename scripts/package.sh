#!/usr/bin/env bash
# Builds the Debian package of the game (a Release build in build/package, then CPack) and checks
# it: the package's files, unpacked into a temporary root, must run and clear stage 1.
#   scripts/package.sh      -> build/package/vornack_<version>_<arch>.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
build=build/package
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVORNACK_TESTS=OFF -DVORNACK_BENCH=OFF >/dev/null
cmake --build "$build" --target vornack -j"$(nproc)"
(cd "$build" && cpack -G DEB)
deb=$(ls -t "$build"/vornack_*.deb | head -1)
dpkg-deb --info "$deb"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
tests/install/check_installed.sh "$root/usr"
echo "package: $deb"
