#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every way out of the player ends the process itself, cleanly, with status 0:
# the quit button, a press on the progress track, and the close glyph, which
# acts on release only.
# Usage: exit_test.sh PLAYER [CASE]
set -euo pipefail
source "$(dirname "$0")/harness.sh"
player=${1:?usage: exit_test.sh PLAYER [CASE]}

# Points are window-relative and lie well inside their control, clear of
# neighbours: the quit button spans 176..195 x 82..118, the track 5..289 x
# 69..75 with the knob over 4..9 x 67..78, the close glyph 288..294 x 1..7.

quit_button() {
  e2e_point 185 100
  x xdotool click 1
}

track_press() {
  e2e_point 150 72
  x xdotool mousedown 1
}

close_click() {
  e2e_point 291 4
  x xdotool click 1
}

# Holding the button down on the glyph must leave the player up and its
# window shown; letting go ends it.
close_hold_then_release() {
  e2e_point 291 4
  x xdotool mousedown 1
  sleep 0.5
  e2e_running "$E2E_PLAYER_PID" || e2e_fail "ended while the button was still held"
  x xwininfo -id "$E2E_WINDOW" | grep -q 'Map State: IsViewable' ||
    e2e_fail "window gone while the button was still held"
  x xdotool mouseup 1
}

# The quit button pressed while a list of three million items is being read:
# the press is not held behind the read, which it stops. The time to the
# end is printed, not judged: the read alone takes seconds.
no_list_dialog() { ! x xdotool search --name '^打开Mp3列表$' >/dev/null; }

quit_during_load() {
  local list=$E2E_TMP/big.qvl
  sqlite3 "$list" <<'SQL'
PRAGMA application_id = 1381387313; PRAGMA user_version = 1;
CREATE TABLE fields (position INTEGER PRIMARY KEY, name TEXT NOT NULL, type INTEGER NOT NULL, width INTEGER NOT NULL);
INSERT INTO fields VALUES (0, 'MP3文件名', 10, 256);
CREATE TABLE records ("MP3文件名");
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000000)
INSERT INTO records SELECT '/音乐/专辑/第 ' || i || ' 首.mp3' FROM n;
SQL
  e2e_point 40 100
  x xdotool click 1
  e2e_until "$E2E_WAIT" x xdotool search --name '^打开Mp3列表$' >/dev/null || e2e_fail "no list dialog"
  x xdotool type --delay 30 "$list"
  x xdotool key Return
  e2e_until "$E2E_WAIT" no_list_dialog || e2e_fail "the list dialog stayed"
  quit_start=$EPOCHREALTIME
  quit_button
}

cases=(quit_button track_press close_click close_hold_then_release quit_during_load)

# One case, on a server of its own, so a button left down by one case cannot
# leak into the next.
run_case() {
  e2e_start_display
  e2e_start_player "$player"
  "$1"
  e2e_wait_exit "$E2E_WAIT"
  [[ -n ${quit_start:-} ]] &&
    echo "# the player ended $(awk "BEGIN { print $EPOCHREALTIME - $quit_start }") s after the quit press"
  ((E2E_STATUS == 0)) && return 0
  e2e_player_log
  ((E2E_STATUS > 128)) && e2e_fail "player died of signal $((E2E_STATUS - 128))"
  e2e_fail "player exited with status $E2E_STATUS"
}

e2e_run_cases "$player" "${@:2}"
