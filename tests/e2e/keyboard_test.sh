#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The player's road from the keyboard alone, no pointer event at all: Enter
# on the focused 打开 opens the add-files window, the folder is typed into
# its tree and Enter adds its files as 确定 does; on the list, where the
# focus shows on the first row while no item is current, Down moves and
# Enter plays the second file; Delete removes it; the menu key opens the
# main menu, whose 关于 shows the about window; its 退出 ends the player.
# What plays is read from outside, from the tracks the player announces
# over MPRIS.
# Usage: keyboard_test.sh PLAYER
set -euo pipefail
here=$(dirname "$0")
source "$here/harness.sh"
source "$here/playlist_helpers.sh"
player=$(realpath "${1:?usage: keyboard_test.sh PLAYER}")

e2e_start_display
pl_start_bus

start=$(cd "$E2E_TMP" && mkdir start && cd start && pwd -P)
songs=$start/songs
mkdir "$songs"
# Ten seconds by size: no track ends by itself while the test steps.
pl_make_sweep_mp3 "$songs/a.mp3" 10 300 3000
pl_make_sweep_mp3 "$songs/b.mp3" 10 500 2000
pl_make_sweep_mp3 "$songs/c.mp3" 10 700 1500

failed() {
  e2e_player_log
  e2e_fail "$@"
}

# The list's rows as the window shows them, into $E2E_TMP/$1.png.
rows_shot() {
  x import -silent -window "$E2E_WINDOW" png:- | x convert - -crop 280x54+2+137 +repage "$E2E_TMP/$1.png"
}
# How many pixels of two shots differ from the row at $3 in the window down.
rows_differ() {
  local from=$(($3 - 137)) shot
  for shot in "$1" "$2"; do
    x convert "$E2E_TMP/$shot.png" -crop "280x$((54 - from))+0+$from" +repage "$E2E_TMP/$shot-from.png"
  done
  x compare -metric AE "$E2E_TMP/$1-from.png" "$E2E_TMP/$2-from.png" null: 2>&1
}
first_row_changed() {
  rows_shot after
  local changed
  changed=$(rows_differ before after 137) || true
  [[ $changed =~ ^[0-9]+$ ]] && ((changed > 0))
}

# The pointer rests in the screen's far corner, where no window of the
# player reaches, from before the player starts: it never moves again.
readonly CORNER='x:799 y:599 '
x xdotool mousemove --sync 799 599
pl_watch_player
cd "$start"
e2e_start_player "$player"
cd /

# 打开 is the first control Tab reaches, so it has the keyboard at the start.
player_active() {
  e2e_running "$E2E_PLAYER_PID" || return 2
  [[ $(x xdotool getactivewindow 2>/dev/null) == "$E2E_WINDOW" ]]
}
e2e_until "$E2E_WAIT" player_active || failed "the player's window never became active"
x xdotool key Return
pl_await_dialog "$PL_ADD_TITLE"
pl_choose_subfolder songs
# The tree has the keyboard; it leaves Enter to the window.
x xdotool key Return
pl_await_dialog_gone "$PL_ADD_TITLE"
echo "ok - Enter on 打开 opens the add-files window, the folder typed into its tree, Enter adds its files"

# Back on 打开, Shift+Tab goes round to the list. No item is current, yet
# the focus shows on the first row (137..154 in the window) and nowhere
# below: Down makes the first current, Down again the second, and Enter
# plays it.
e2e_until "$E2E_WAIT" player_active || failed "the player's window is not active after the add-files window"
rows_shot before
x xdotool key shift+Tab
e2e_until "$E2E_WAIT" first_row_changed || failed "no focus shows on the first row of the list"
unchanged=$(rows_differ before after 155) || true
[[ $unchanged == 0 ]] || failed "the list changed below its first row when it took the keyboard ($unchanged pixels)"
x xdotool key Down Down Return
pl_expect_track 1 "$songs/b.mp3"
echo "ok - the focus shows on the list's first row; Down, Down and Enter play the second file"

# Delete removes b.mp3, whatever becomes current after it: from the first
# item, Down then reaches c.mp3.
x xdotool key Delete Home Down Return
pl_expect_track 2 "$songs/c.mp3"
[[ $(pl_announced_tracks | wc -l) == 2 ]] || failed "tracks announced: $(pl_announced_tracks | tr '\n' ' ')"
echo "ok - Delete on the list removes its current item"

# From the list Tab comes round to 打开, where the menu key opens the main
# menu; its 关于[&A] shows the about window, Escape closes that and Enter
# the about box after it.
x xdotool key Tab Menu
menu_up() {
  e2e_running "$E2E_PLAYER_PID" || return 2
  (($(x xdotool search --onlyvisible --classname '^ruvomp3$' 2>/dev/null | wc -l) > 1))
}
e2e_until "$E2E_WAIT" menu_up || failed "no menu after the menu key on 打开"
x xdotool key a
about_active() {
  e2e_running "$E2E_PLAYER_PID" || return 2
  local active
  active=$(x xdotool getactivewindow 2>/dev/null) || return 1
  [[ $active != "$E2E_WINDOW" && $(x xdotool getwindowgeometry "$active" 2>/dev/null) == *'Geometry: 295x285'* ]]
}
e2e_until "$E2E_WAIT" about_active || failed "no about window after 关于 from the keys"
x xdotool key Escape
pl_await_dialog 'RuvoMP3播放器 Ver 0.80'
x xdotool key Return
pl_await_dialog_gone 'RuvoMP3播放器 Ver 0.80'
echo "ok - the menu key on 打开 and 关于 show the about window, then the about box"

e2e_until "$E2E_WAIT" player_active || failed "the player's window is not active after the about box"
x xdotool key Menu
e2e_until "$E2E_WAIT" menu_up || failed "no menu after the menu key, back from the about box"
x xdotool key e
e2e_wait_exit "$E2E_WAIT"
((E2E_STATUS == 0)) || failed "退出 from the keys ended the player with status $E2E_STATUS"
[[ $(x xdotool getmouselocation) == "$CORNER"* ]] || e2e_fail "the pointer moved: $(x xdotool getmouselocation)"
echo "ok - 退出 from the menu ends the player with status 0, and the pointer never moved"
