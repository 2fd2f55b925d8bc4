#!/usr/bin/env bash
# Screenshots of the game's real window under a virtual X display with a window manager, for the
# README (docs/screens/window_*.png): the title, the settings page with the keyboard's focus on a
# switch, a run in a landscape window (the game letterboxed in the middle), the pause menu with the
# keyboard's focus, the best runs and the exit prompt.
#   scripts/window_screens.sh [BUILD_DIR]     (default build/test; needs xvfb-run, openbox, import)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/test}
program=$(pwd)/$build/vornack
click=$(pwd)/$build/tests/vornack_xclick
out=$(pwd)/docs/screens
for tool in xvfb-run openbox import xwininfo; do
  command -v "$tool" >/dev/null || { echo "window_screens: $tool is missing (scripts/setup.sh installs it)" >&2; exit 2; }
done
[ -x "$program" ] && [ -x "$click" ] || { echo "window_screens: build $build first" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/session.sh" <<SESSION
set -e
openbox >/dev/null 2>&1 &
for i in \$(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q '# 0x' && break; sleep 0.1; done
sleep 1
# The window manager's frame around the program's window, decorations included.
shot() {
  id=\$(xwininfo -root -tree | awk '/"Vornack"/ {print \$1; exit}')
  frame=\$(xwininfo -id "\$id" -children | awk '/Parent window id/ {print \$4}')
  import -window "\$frame" "$work/\$1.png"
}
cd "$work"
"$program" --data store --frames 6000 >/dev/null 2>&1 &
P=\$!
"$click" Vornack 60 wait:2500 >/dev/null
shot title
"$click" Vornack 60 key:Down wait:200 key:Shift_L+Tab wait:200 key:Return wait:600 key:Down wait:300 >/dev/null
shot settings
"$click" Vornack 60 key:Escape wait:600 >/dev/null
"$click" Vornack 60 key:Right wait:200 key:Right wait:200 key:Return wait:1500 >/dev/null
shot ranking
"$click" Vornack 60 key:Escape wait:400 key:Escape wait:800 >/dev/null
shot quit
"$click" Vornack 60 key:Escape wait:400 key:Return wait:2500 key:Return wait:8000 key:Return wait:3000 >/dev/null
"$click" Vornack 60 resize:1240,1180 size:1240,1180 wait:300 key:space wait:1000 >/dev/null
shot run
"$click" Vornack 60 key:p wait:400 key:Down wait:300 >/dev/null
shot pause
kill \$P
SESSION
env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x1280x24" sh "$work/session.sh"
mkdir -p "$out"
for name in title settings ranking quit run pause; do
  # Half size: the game is drawn at 2x in these windows, so every art pixel stays whole.
  convert "$work/$name.png" -filter point -resize 50% -strip "$out/window_$name.png"
  echo "window_screens: docs/screens/window_$name.png"
done
