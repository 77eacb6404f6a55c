#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Files and folders dropped on the list from a file manager, over X11 drag and
# drop: the MP3, WAV and MIDI files among them are appended as full paths in
# the order dropped, a folder giving its own files of those kinds in name
# order regardless of case, a saved list its items; everything else is passed
# over, and a drop that names no file at all is turned down. xdnd_drop.py
# plays the file manager. What the list holds is read from the playlist file
# saved through 保存; which item is current, from what 上首 and 下首 start.
# Usage: drop_test.sh PLAYER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/harness.sh"
source "$here/playlist_helpers.sh"
player=$(realpath "${1:?usage: drop_test.sh PLAYER}")
# Debian's, which has the Xlib bindings, whatever python3 comes first in PATH.
readonly PYTHON=/usr/bin/python3

e2e_start_display
pl_start_bus

failed() {
  e2e_player_log
  e2e_fail "$@"
}

root=$(cd "$E2E_TMP" && pwd -P)
mkdir "$root/music" "$root/music/deeper.mid" "$root/loose" "$root/lists"
music=$root/music loose=$root/loose
# Byte order would put C.mid before b.mp3. A folder named like a MIDI file
# and the MP3 inside it are no files of the dropped folder's own. Ten seconds
# of sound: no track ends by itself while the test steps.
sox -q -n -r 44100 -c 2 -t wav "$music/A.WAV" synth 10 sine 440
sox -q -n -r 44100 -c 2 -t mp3 "$music/b.mp3" synth 10 sine 660
touch "$music/C.mid" "$music/notes.txt" "$music/deeper.mid/x.mp3" "$loose/z.MP3" "$loose/readme.txt"
# Not UTF-8: the list keeps it as the bytes it is on disk.
odd=$loose/$'\xb8\xe8'.mp3
cp "$music/b.mp3" "$odd"

# The monitor's log is made by its shell in the background; made here, it is
# there before the first look for it.
: >"$E2E_TMP/signals.log"
pl_watch_player
# The save dialog opens where the player starts.
cd "$root/lists"
e2e_start_player "$player"
cd /

read -r list_x list_y <<<"$PL_LIST_BLANK"
readonly previous_button='103 100'

# Drops the items on the list; fails unless the player answers $1
# (accepted or refused).
drop() {
  local expected=$1 answer status=0
  shift
  answer=$("$PYTHON" "$here/xdnd_drop.py" "$E2E_WINDOW" "$list_x" "$list_y" "$@") || status=$?
  ((status < 2)) || failed "the drop of $* broke off"
  [[ $answer == "$expected" ]] || failed "the player $answer the drop of $*"
}

# Saves the list as $1.qvl in the lists folder and sets saved to the paths
# it holds, one a line.
save_list() {
  pl_save_list_as "$1"
  pl_await_dialog_gone "$PL_SAVE_TITLE"
  # The dialog closes before the file is written.
  e2e_until "$E2E_WAIT" test -f "$root/lists/$1.qvl" || failed "no $1.qvl after saving the list"
  saved=$(sqlite3 -readonly "$root/lists/$1.qvl" 'SELECT "MP3文件名" FROM records ORDER BY rowid')
}

# Newline-separated, as sqlite3 prints them.
lines() { printf '%s\n' "$@" | head -c -1; }

drop accepted "$music" "$loose/z.MP3" "$loose/readme.txt"
first=("$music/A.WAV" "$music/b.mp3" "$music/C.mid" "$loose/z.MP3")
save_list first
[[ $saved == "$(lines "${first[@]}")" ]] ||
  failed "after dropping music, z.MP3 and readme.txt the list holds:"$'\n'"$saved"
echo "ok - a dropped file and folder add their audio files, the folder's in name order"

# A web address is no file, however it ends. A saved list adds its items.
drop accepted "$odd" http://localhost/song.mp3 "$music/notes.txt" "$root/lists/first.qvl"
drop refused http://localhost/other.mp3
echo "ok - a drop naming no file is refused"
# Dropping makes no item current. With none, 上首 plays nothing and leaves
# none current, and 下首 then plays the first item. Had a drop made one
# current, 上首 would start a track of its own or land on C.mid or z.MP3,
# which play nothing, and 下首 would then play another item or none. The
# save dialog that opens next shows the press was handled.
pl_click "$previous_button"
save_list second
[[ $saved == "$(lines "${first[@]}" "$odd" "${first[@]}")" ]] ||
  failed "after the later drops the list holds:"$'\n'"$saved"
echo "ok - a name that is not UTF-8 comes in as its bytes, a dropped list adds its items; web addresses and text files do not"

[[ -z $(pl_announced_tracks) && $(pl_status) == Stopped ]] ||
  failed "上首 after the drops played: $(pl_announced_tracks | tr '\n' ' ') (status $(pl_status))"
pl_expect_next "$music/A.WAV"
echo "ok - dropping leaves no item current"

# A big folder dropped is listed beside the window: the list takes all its
# files, after what it held. A list file of 300,000 items loaded with a drop
# on its heels keeps the drop, whether it came while the list was read or
# after: a drop is never wiped out by the load it followed.
big=$root/big
mkdir "$big"
(cd "$big" && seq -f '%06g 首.mp3' 1 200000 | xargs -d '\n' touch)
drop accepted "$big"
save_list big
count=$(sqlite3 -readonly "$root/lists/big.qvl" 'SELECT count(*) FROM records')
last=$(sqlite3 -readonly "$root/lists/big.qvl" 'SELECT "MP3文件名" FROM records ORDER BY rowid DESC LIMIT 1')
((count == 2 * ${#first[@]} + 1 + 200000)) || failed "after dropping 200,000 files the list holds $count items"
[[ $last == "$big/200000 首.mp3" ]] || failed "the last item after the big drop is $last"
echo "ok - a folder of 200,000 files dropped on the list is added whole, in name order"

pl_click "$PL_LIST_BUTTON"
pl_await_dialog "$PL_LOAD_TITLE"
x xdotool type --delay 30 "$root/lists/big.qvl"
x xdotool key Return
pl_await_dialog_gone "$PL_LOAD_TITLE"
drop accepted "$loose/z.MP3"
save_list after_load
count=$(sqlite3 -readonly "$root/lists/after_load.qvl" 'SELECT count(*) FROM records')
last=$(sqlite3 -readonly "$root/lists/after_load.qvl" 'SELECT "MP3文件名" FROM records ORDER BY rowid DESC LIMIT 1')
((count == 2 * ${#first[@]} + 1 + 200000 + 1)) && [[ $last == "$loose/z.MP3" ]] ||
  failed "a drop right after loading a list: $count items, the last $last"
echo "ok - a drop on the heels of a list load is added after the loaded list"
