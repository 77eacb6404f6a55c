#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The player's window as the window manager sees it at start: 295 by 319 at
# (50, 50), with no frame of the window manager's around it.
# Usage: window_test.sh PLAYER
set -euo pipefail
source "$(dirname "$0")/harness.sh"
player=${1:?usage: window_test.sh PLAYER}

e2e_start_display
e2e_start_player "$player"
# Read first: the title is empty until the clock's first tick, a second after
# the start, and then shows the time; never the program's file name.
name=$(x xprop -id "$E2E_WINDOW" -notype _NET_WM_NAME)
name=${name#_NET_WM_NAME = }

info=$(x xwininfo -id "$E2E_WINDOW")
field() { sed -n "s/^ *$1: *//p" <<<"$info"; }

problems=()
expect() {
  [[ $2 == "$3" ]] || problems+=("$1 is '$2', expected '$3'")
}
expect width "$(field Width)" 295
expect height "$(field Height)" 319
expect left "$(field 'Absolute upper-left X')" 50
expect top "$(field 'Absolute upper-left Y')" 50

# openbox publishes the frame it drew around the window. It does so before
# mapping, but the property is waited for so an absent one cannot pass as "no
# frame". A decorated window gets a title bar here and sits inside the frame,
# away from its top-left corner.
frame_extents() {
  extents=$(x xprop -id "$E2E_WINDOW" -notype _NET_FRAME_EXTENTS | sed -n 's/^_NET_FRAME_EXTENTS = //p')
  [[ -n $extents ]]
}
extents=''
e2e_until "$E2E_WAIT" frame_extents || true
expect "frame (left, right, top, bottom)" "$extents" "0, 0, 0, 0"
expect "offset inside the frame" "$(field 'Relative upper-left X'),$(field 'Relative upper-left Y')" "0,0"

[[ -z $name || $name =~ ^\"RuvoMP3-\[ ]] ||
  problems+=("named $name by the window manager; expected no name before the clock's first tick")

# The desktop finds the window's launcher and icon by the class its entry
# names.
entry="$(dirname "$0")/../../packaging/org.example.ruvo.ruvomp3.desktop"
entry_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
class=$(x xprop -id "$E2E_WINDOW" -notype WM_CLASS | sed -n 's/^WM_CLASS = "[^"]*", "\([^"]*\)"$/\1/p')
expect "class (the desktop entry's StartupWMClass)" "$class" "$entry_class"

# A player that dies just after showing itself would otherwise pass.
e2e_running "$E2E_PLAYER_PID" || problems+=("ended on its own")

if ((${#problems[@]})); then
  printf 'FAIL: window %s\n' "${problems[@]}" >&2
  echo "$info" >&2
  e2e_player_log
  exit 1
fi
echo "ok - window 295x319 at (50, 50), no frame, of the class its desktop entry names"
