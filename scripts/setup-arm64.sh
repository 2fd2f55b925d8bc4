#!/usr/bin/env bash
# Installs what the 64-bit ARM cross build and its emulated tests need on Debian 12: the arm64
# architecture for apt, the cross toolchain, qemu-user and the ":arm64" development packages.
# Safe to run again. With a folder argument, also unpacks Debian's arm64 Java runtime there
# (without installing it: an installed one would have to match the host's JDK version and would
# compete for /usr/bin/java), for the JVM tests of the native bridge.
set -euo pipefail

PACKAGES=(
  crossbuild-essential-arm64 qemu-user-static
  libsdl2-dev:arm64 libsdl2-image-dev:arm64 libsdl2-ttf-dev:arm64 libsdl2-mixer-dev:arm64
  # SDL2_mixer's development package pulls in a JACK one, and apt finds only this one for arm64.
  libjack-jackd2-dev:arm64
  libpugixml-dev:arm64 zlib1g-dev:arm64 libzstd-dev:arm64 libsqlite3-dev:arm64
  libgtest-dev:arm64 libgmock-dev:arm64 libbenchmark-dev:arm64
  # The click helper of the window-mode test loads the X test extension at run time.
  libxtst6:arm64
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
if ! dpkg --print-foreign-architectures | grep -qx arm64; then
  echo "setup-arm64: adding the arm64 architecture"
  $SUDO dpkg --add-architecture arm64
fi
bash "$(dirname "$0")/install-packages.sh" setup-arm64 "${PACKAGES[@]}"

if [ "$#" -ge 1 ]; then
  jre_dir="$1"
  if ! ls "$jre_dir"/usr/lib/jvm/java-17-openjdk-arm64/bin/java >/dev/null 2>&1; then
    echo "setup-arm64: unpacking the arm64 Java runtime into $jre_dir"
    download="$(mktemp -d)"
    # apt's download user must be able to write the folder.
    chmod 0777 "$download"
    (cd "$download" && apt-get -o DPkg::Lock::Timeout=600 download -q openjdk-17-jre-headless:arm64)
    rm -rf "$jre_dir"
    mkdir -p "$jre_dir"
    dpkg-deb -x "$download"/openjdk-17-jre-headless_*_arm64.deb "$jre_dir"
    rm -rf "$download"
  fi
fi
