#!/usr/bin/env bash
# check_installed.sh PREFIX | --install BUILD_DIR
# Checks an installed vornack under PREFIX (the folder holding bin/ and share/): every file in
# place, the desktop entry and AppStream data valid where the validators are installed,
# --version, the installed program clearing stage 1 headless with its committed clearing script,
# and one clear line with status 2 when its assets are gone. With --install it first installs
# BUILD_DIR (cmake --install) into a temporary root outside any build tree, removed after.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
if [ "$1" = "--install" ]; then
  root=$(mktemp -d)
  trap 'rm -rf "$root"' EXIT
  prefix="$root/usr"
  cmake --install "$2" --prefix "$prefix" >/dev/null
else
  prefix=$1
fi
fail() { echo "check_installed: $*" >&2; exit 1; }

program="$prefix/bin/vornack"
[ -x "$program" ] || fail "no program at $program"
for f in share/vornack/images/main_gameimage_1.plist share/vornack/data/map1_1.tmx \
         share/vornack/LICENSES share/applications/com.vornack.game.desktop \
         share/metainfo/com.vornack.game.metainfo.xml share/man/man6/vornack.6; do
  [ -e "$prefix/$f" ] || fail "missing $f"
done
for size in 16 24 32 48 64 128 256 512; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/com.vornack.game.png"
  [ -f "$icon" ] || fail "missing icon $icon"
done
[ ! -e "$prefix/share/vornack/desktop" ] || fail "the icons' sources were installed with the assets"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/com.vornack.game.desktop"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/com.vornack.game.metainfo.xml" >/dev/null ||
    appstreamcli validate --no-net "$prefix/share/metainfo/com.vornack.game.metainfo.xml"
fi
if command -v man >/dev/null; then
  MANWIDTH=80 man -l "$prefix/share/man/man6/vornack.6" 2>&1 >/dev/null | grep . && fail "the manual page has warnings"
fi

version=$("$program" --version)
case "$version" in "vornack "[0-9]*) ;; *) fail "--version said \"$version\"" ;; esac

# The installed program, run from somewhere else, finds its own assets and clears stage 1.
cd "$(mktemp -d)"
work=$(pwd)
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy python3 "$repo/tests/playtest/replay.py" --vornack "$program" \
  --stage 1 --script "$repo/tests/playtest/stage1.script"

# Without its assets: one line naming where it looked, status 2.
mv "$prefix/share/vornack" "$prefix/share/vornack.away"
set +e
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$program" --headless --frames 5 --data "$work/store" \
  >"$work/out" 2>"$work/err"
status=$?
set -e
mv "$prefix/share/vornack.away" "$prefix/share/vornack"
[ "$status" = 2 ] || fail "without assets the status was $status, not 2"
[ "$(wc -l <"$work/err")" = 1 ] || fail "without assets it said: $(cat "$work/err")"
grep -q "share/vornack" "$work/err" || fail "the message does not name share/vornack: $(cat "$work/err")"
rm -rf "$work"
echo "check_installed: $prefix is complete and clears stage 1 ($version)"
