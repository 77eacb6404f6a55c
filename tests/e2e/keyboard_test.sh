#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The player driven from the keyboard: Enter on the focused 打开 opens the
# add-files window, Enter there adds the folder's files as 确定 does, Enter
# on the list plays its current item and Delete removes it. What plays is
# read from outside, from the tracks the player announces over MPRIS.
# Usage: keyboard_test.sh PLAYER
set -euo pipefail
here=$(dirname "$0")
source "$here/harness.sh"
source "$here/playlist_helpers.sh"
player=$(realpath "${1:?usage: keyboard_test.sh PLAYER}")

e2e_start_display
pl_start_bus

songs=$(cd "$E2E_TMP" && mkdir songs && cd songs && pwd -P)
# Ten seconds by size: no track ends by itself while the test steps.
pl_make_sweep_mp3 "$songs/a.mp3" 10 300 3000
pl_make_sweep_mp3 "$songs/b.mp3" 10 500 2000
pl_make_sweep_mp3 "$songs/c.mp3" 10 700 1500

pl_watch_player
# The add-files window opens where the player starts, with *.mp3 chosen.
cd "$songs"
e2e_start_player "$player"
cd /

failed() {
  e2e_player_log
  e2e_fail "$@"
}

# 打开 is the first control Tab reaches, so it has the keyboard at the start.
player_active() {
  e2e_running "$E2E_PLAYER_PID" || return 2
  [[ $(x xdotool getactivewindow 2>/dev/null) == "$E2E_WINDOW" ]]
}
e2e_until "$E2E_WAIT" player_active || failed "the player's window never became active"
x xdotool key Return
pl_await_dialog "$PL_ADD_TITLE"
# The drive box has the keyboard; it leaves Enter to the window.
x xdotool key Return
pl_await_dialog_gone "$PL_ADD_TITLE"
echo "ok - Enter on 打开 opens the add-files window, Enter there adds and closes it"

# A click on the first row gives the list the keyboard with a.mp3 current.
pl_click "$PL_FIRST_ROW"
x xdotool key Down Return
pl_expect_track 1 "$songs/b.mp3"
echo "ok - Enter on the list plays its current item"

x xdotool key Delete
pl_click "$PL_FIRST_ROW"
x xdotool key Down Return
pl_expect_track 2 "$songs/c.mp3"
[[ $(pl_announced_tracks | wc -l) == 2 ]] || failed "tracks announced: $(pl_announced_tracks | tr '\n' ' ')"
echo "ok - Delete on the list removes its current item"

e2e_running "$E2E_PLAYER_PID" || failed "the player ended on its own"
