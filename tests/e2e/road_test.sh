#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The typical use from start to end: add a folder of songs through the
# add-files window, double-click the first, hear it, hear the next start on
# its own when it ends, save the list, quit; start again, load the list, and
# it plays the same songs. The player is watched over MPRIS and heard through
# SDL's disk driver, whose output is compared with sox's own decode of the
# files by e2e_sound_match (found through E2E_SOUND_MATCH, else in the build
# beside the player).
# Usage: road_test.sh PLAYER
set -euo pipefail
here=$(dirname "$0")
source "$here/harness.sh"
source "$here/playlist_helpers.sh"
player=$(realpath "${1:?usage: road_test.sh PLAYER}")
matcher=${E2E_SOUND_MATCH:-$(dirname "$player")/tests/e2e/e2e_sound_match}
[[ -x $matcher ]] || e2e_fail "no sound matcher at '$matcher'; build target e2e_sound_match or set E2E_SOUND_MATCH"

e2e_start_display
pl_start_bus

start=$(cd "$E2E_TMP" && mkdir start && cd start && pwd -P)
album=$start/album
mkdir "$album"
# Two seconds of sound each; by size the player counts two and a bit, so
# each ends on the third tick of its one-second clock.
pl_make_sweep_mp3 "$album/b.mp3" 2 500 2000
pl_make_sweep_mp3 "$album/a.mp3" 2 300 3000
list=$start/road.qvl

failed() {
  e2e_player_log
  e2e_fail "$@"
}

pl_watch_player
# The disk driver writes a buffer, then sleeps as long as a sound card
# would take to play it; on a busy machine it wakes late and falls behind the
# player's one-second clock, which would cut a track short. A shorter sleep
# keeps it well ahead: a track sounds out whole, then silence follows until
# the clock starts the next.
export E2E_AUDIO=disk SDL_DISKAUDIOFILE=$E2E_TMP/heard.raw SDL_DISKAUDIODELAY=10
cd "$start"
e2e_start_player "$player"

pl_open_add_files
pl_choose_subfolder album
pl_confirm_add_files
pl_double_click "$PL_FIRST_ROW"

# a, then b on its own, then a again: the list ends and starts over. Each
# lasts three ticks, so this takes six seconds and more on a loaded machine.
pl_expect_track 1 "$album/a.mp3"
pl_expect_track 2 "$album/b.mp3" 60
pl_expect_track 3 "$album/a.mp3" 60
states=$(pl_announced_states | tr '\n' ' ')
[[ $states == 'Playing ' ]] || failed "playback states announced: $states; expected Playing only, never a stop"
echo "ok - a.mp3 plays, then b.mp3 on its own, then a.mp3 again"

pl_save_list_as road
pl_await_dialog_gone "$PL_SAVE_TITLE"
# The dialog closes before the save is written and synced.
e2e_until "$E2E_WAIT" test -f "$list" || failed "no $list after saving as 'road'"

pl_click "$PL_QUIT_BUTTON"
e2e_wait_exit "$E2E_WAIT"
((E2E_STATUS == 0)) || failed "退出 ended the player with status $E2E_STATUS"
echo "ok - saved as road.qvl, and 退出 ends the player with status 0"

pl_decode "$album/a.mp3" "$E2E_TMP/a.raw"
pl_decode "$album/b.mp3" "$E2E_TMP/b.raw"
"$matcher" "$SDL_DISKAUDIOFILE" "$E2E_TMP/a.raw" "$E2E_TMP/b.raw" || failed "the sound output is not a.mp3 then b.mp3"
echo "ok - the sound output is a.mp3, then b.mp3"

# Again, silently, and from the saved list alone.
E2E_AUDIO=dummy
e2e_start_player "$player"
cd /
pl_load_list "$list"
before=$(pl_announced_tracks | wc -l)
pl_double_click "$PL_FIRST_ROW"
pl_expect_track $((before + 1)) "$album/a.mp3"
pl_expect_track $((before + 2)) "$album/b.mp3" 60
echo "ok - the loaded list plays a.mp3, then b.mp3"

e2e_running "$E2E_PLAYER_PID" || failed "the player ended on its own"
