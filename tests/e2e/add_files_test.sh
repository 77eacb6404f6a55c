#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The add-files window, driven as a user does: started away from the music,
# the user walks the directory box to the folder, keeps or changes the type
# and presses 确定. The list then holds exactly the folder's files of that
# type, by name, as full paths, and they sound. What the list holds is read
# from outside: the player announces each track it starts over MPRIS, and
# 下首 walks the list in order and wraps round at its end.
# Usage: add_files_test.sh PLAYER
set -euo pipefail
here=$(dirname "$0")
source "$here/harness.sh"
source "$here/playlist_helpers.sh"
player=$(realpath "${1:?usage: add_files_test.sh PLAYER}")

e2e_start_display
pl_start_bus

# The player starts in $start, which holds nothing to play; the music is in
# a folder beside nothing else, so one typed name reaches it.
start=$(cd "$E2E_TMP" && mkdir start && cd start && pwd -P)
songs=$start/songs
mkdir -p "$songs/sub"
# Written out of name order, so the order the list keeps is the names'.
# Eight seconds by size: no track ends by itself while the test steps.
pl_make_sweep_mp3 "$songs/b.mp3" 8 500 2000
pl_make_sweep_mp3 "$songs/a.mp3" 8 300 3000
sox -n -r 44100 -c 2 -b 16 "$songs/c.wav" synth 2 sine 660 gain -6
# A folder is added without its subfolders: this one would sort first.
pl_make_sweep_mp3 "$songs/sub/0.mp3" 1 400 800

export E2E_AUDIO=disk SDL_DISKAUDIOFILE=$E2E_TMP/heard.raw
pl_watch_player
cd "$start"
e2e_start_player "$player"
cd /

pl_open_add_files
pl_choose_subfolder songs
pl_confirm_add_files

pl_double_click "$PL_FIRST_ROW"
pl_expect_track 1 "$songs/a.mp3"
[[ $(pl_status) == Playing ]] || e2e_fail "status $(pl_status) while a.mp3 plays"
pl_expect_next "$songs/b.mp3"
pl_expect_next "$songs/a.mp3"
echo "ok - *.mp3 adds a.mp3 and b.mp3 of the chosen folder, in name order, as full paths"

# The disk driver writes in real time; a sweep at -6 dB peaks near 0.5.
loud_capture() {
  local peak
  peak=$(pl_peak "$SDL_DISKAUDIOFILE")
  [[ -n $peak ]] && awk -v p="$peak" 'BEGIN { exit !(p > 0.25) }'
}
e2e_until "$E2E_WAIT" loud_capture ||
  e2e_fail "the sound output stayed silent (peak $(pl_peak "$SDL_DISKAUDIOFILE"))"
echo "ok - the tracks sound"

# A second visit appends, and only the type chosen now.
pl_open_add_files
pl_choose_subfolder songs
pl_choose_type 1
pl_confirm_add_files
pl_expect_next "$songs/b.mp3"
pl_expect_next "$songs/c.wav"
pl_expect_next "$songs/a.mp3"
echo "ok - *.wav appends c.wav alone"

e2e_running "$E2E_PLAYER_PID" || e2e_fail "the player ended on its own"
