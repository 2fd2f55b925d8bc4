#!/usr/bin/env bash
# Installs every Debian package that the build, the tests, the asset pipeline and the tools need.
# Safe to run again: apt-get skips what is already installed.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config git
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libpng-dev
  libpugixml-dev zlib1g-dev libzstd-dev libsqlite3-dev
  locales
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  openjdk-17-jdk-headless
  xvfb xauth x11-utils openbox imagemagick
  dpkg-dev desktop-file-utils appstream
  tiled
  python3 python3-pil sox libsox-fmt-mp3 lame
  fonts-mplus fonts-dotgothic16
  clang libfuzzer-14-dev libclang-rt-14-dev
  clang-format
)

bash "$(dirname "$0")/install-packages.sh" setup "${PACKAGES[@]}"
