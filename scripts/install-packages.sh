#!/usr/bin/env bash
# Installs those of the given Debian packages that are not installed yet (after one apt-get
# update), waiting for another apt or dpkg to finish first. Usage: install-packages.sh NAME PKG...
# NAME starts the lines it prints.
set -euo pipefail
name="$1"
shift

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "$@"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "$name: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get -o DPkg::Lock::Timeout=600 update -q
  $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"
else
  echo "$name: all packages present"
fi
