#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A playlist makes the round trip through the real file dialogs: saved under
# a typed name, which gains .qvl, kept when a second save to that name is
# declined, and loaded back into a list emptied through the list menu, with
# the same files in the same order. What the list holds is read from outside:
# the player announces each track it starts over MPRIS, and 下首 walks the
# list in order and wraps round at its end.
# Usage: playlist_file_test.sh PLAYER
set -euo pipefail
here=$(dirname "$0")
source "$here/harness.sh"
source "$here/playlist_helpers.sh"
player=$(realpath "${1:?usage: playlist_file_test.sh PLAYER}")

e2e_start_display
pl_start_bus

songs=$(cd "$E2E_TMP" && mkdir songs && cd songs && pwd -P)
# Ten seconds by size: no track ends by itself while the test steps.
pl_make_sweep_mp3 "$songs/b.mp3" 10 500 2000
pl_make_sweep_mp3 "$songs/a.mp3" 10 300 3000
list=$songs/mylist.qvl

pl_watch_player
# The add-files window opens where the player starts, with *.mp3 chosen.
cd "$songs"
e2e_start_player "$player"
cd /

failed() {
  e2e_player_log
  e2e_fail "$@"
}

pl_open_add_files
pl_confirm_add_files

pl_save_list_as mylist
pl_await_dialog_gone "$PL_SAVE_TITLE"
# The dialog closes before the save is written and synced.
e2e_until "$E2E_WAIT" test -f "$list" || failed "no $list after saving as 'mylist'; .qvl files: $(find "$E2E_TMP" -name '*.qvl')"
[[ ! -e $songs/mylist ]] || failed "the save also left a file without the suffix"
if command -v sqlite3 >/dev/null; then
  saved=$(sqlite3 -readonly "$list" 'SELECT "MP3文件名" FROM records ORDER BY rowid')
  [[ $saved == "$songs/a.mp3"$'\n'"$songs/b.mp3" ]] || failed "the file holds: $saved"
fi
cp "$list" "$E2E_TMP/saved.qvl"
echo "ok - saving as 'mylist' writes mylist.qvl"

# 清    空 is the fifth item of the list menu.
menu_shown() {
  (($(x xdotool search --onlyvisible --classname '^ruvomp3$' 2>/dev/null | wc -l) > windows))
}
windows=$(x xdotool search --onlyvisible --classname '^ruvomp3$' | wc -l)
# shellcheck disable=SC2086 # the point is two words on purpose
x xdotool mousemove --window "$E2E_WINDOW" $PL_LIST_BLANK mousedown 3 mouseup 3
e2e_until "$E2E_WAIT" menu_shown || failed "no list menu after a right press on the list"
x xdotool key Down Down Down Down Down Return

# An empty list plays nothing. The save dialog opening after 下首 shows the
# press was handled.
pl_click "$PL_NEXT_BUTTON"

# Saving the empty list over the file asks first; declining keeps the file.
pl_save_list_as mylist
replace_asked() { (($(pl_window_count "$PL_SAVE_TITLE") == 2)); }
e2e_until "$E2E_WAIT" replace_asked || failed "saving over mylist.qvl did not ask first"
x xdotool key Escape
back_to_dialog() { (($(pl_window_count "$PL_SAVE_TITLE") == 1)) && pl_dialog_active "$PL_SAVE_TITLE"; }
e2e_until "$E2E_WAIT" back_to_dialog || failed "declining did not lead back to the save dialog"
x xdotool key Escape
pl_await_dialog_gone "$PL_SAVE_TITLE"
cmp -s "$list" "$E2E_TMP/saved.qvl" || failed "declining to replace mylist.qvl changed it"
echo "ok - saving over mylist.qvl asks first, and a no keeps the file"

[[ -z $(pl_announced_tracks) && $(pl_status) == Stopped ]] ||
  failed "下首 on the cleared list played: $(pl_announced_tracks | tr '\n' ' ') (status $(pl_status))"
echo "ok - 清    空 in the list menu empties the list"

pl_load_list "$list"
# With no item current, 下首 plays the first.
pl_expect_next "$songs/a.mp3"
pl_expect_next "$songs/b.mp3"
pl_expect_next "$songs/a.mp3"
echo "ok - loading mylist.qvl brings back a.mp3 and b.mp3 in order"

e2e_running "$E2E_PLAYER_PID" || failed "the player ended on its own"

# The dialogs were used many times; the player keeps no settings of them.
written=$(find "$HOME" "$XDG_CONFIG_HOME" -type f 2>/dev/null | grep -v '/openbox/' || true)
[[ -z $written ]] || failed "the player wrote settings: $written"
echo "ok - the file dialogs leave no settings behind"
