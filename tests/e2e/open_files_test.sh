#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The desktop hands the player files. With the installed desktop entry and
# type on XDG_DATA_DIRS and the player the default for MP3 and WAV: the file
# manager's open starts the player, which plays the file; a second open
# hands its file to the running player; so do the command line (a missing
# path among the rest is named and passed over) and the media controls'
# OpenUri, which refuses a web address; a saved list is known by its type,
# by name and by content, and opens as its items. A running player that does
# not answer is given two seconds, and a player started beside it takes the
# files of later launches once the first one ends. --help, --version and a
# bad option need no display.
# Usage: open_files_test.sh PLAYER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/harness.sh"
source "$here/playlist_helpers.sh"
player=$(realpath "${1:?usage: open_files_test.sh PLAYER}")
build=$(dirname "$player")

failed() {
  e2e_player_log
  e2e_fail "$@"
}

# ---- the command line alone, without any display

out=$(mktemp) err=$(mktemp)
status=0
env -u DISPLAY -u WAYLAND_DISPLAY "$player" --help >"$out" 2>"$err" || status=$?
((status == 0)) && grep -q '^Usage: ruvomp3 ' "$out" && [[ ! -s $err ]] ||
  e2e_fail "--help: status $status, said '$(cat "$out" "$err")'"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY "$player" --version >"$out" 2>"$err" || status=$?
((status == 0)) && grep -qx 'ruvomp3 [0-9][0-9.]*' "$out" && [[ ! -s $err ]] ||
  e2e_fail "--version: status $status, said '$(cat "$out" "$err")'"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY "$player" --shuffle a.mp3 >"$out" 2>"$err" || status=$?
((status == 2)) && grep -q 'unknown option --shuffle' "$err" && grep -q '^Usage: ruvomp3 ' "$err" && [[ ! -s $out ]] ||
  e2e_fail "a bad option: status $status, said '$(cat "$out" "$err")'"
rm -f "$out" "$err"
echo "ok - --help and --version answer on stdout, a bad option with the usage and status 2, without a display"

# ---- a desktop session with the player installed

e2e_start_display
pl_start_bus
prefix=$E2E_TMP/usr
installed=$prefix/bin/ruvomp3
# The players the desktop started are no children of this script: they are
# found by their program.
players() {
  local p
  for p in /proc/[0-9]*; do
    [[ $(readlink "$p/exe" 2>/dev/null) == "$installed" ]] && echo "${p#/proc/}"
  done
  return 0
}
stop_players() {
  local pid
  for pid in $(players); do
    kill -CONT "$pid" 2>/dev/null || true
    e2e_stop "$pid"
  done
}
one_player() {
  local found
  found=$(players)
  [[ -n $found && $found != *$'\n'* ]] && E2E_PLAYER_PID=$found
}
player_count() { players | wc -l; }
windows() { x xdotool search --onlyvisible --classname '^ruvomp3$' 2>/dev/null | wc -l; }
trap 'stop_players || true; pl_cleanup' EXIT
cmake --install "$build" --prefix "$prefix" >"$E2E_TMP/install.log" 2>&1 ||
  e2e_fail "cmake --install failed: $(cat "$E2E_TMP/install.log")"
export PATH=$prefix/bin:$PATH XDG_DATA_DIRS=$prefix/share:/usr/share
# What a package's triggers do on install: the type database, and the index
# of which entry opens which type.
update-mime-database "$prefix/share/mime"
update-desktop-database "$prefix/share/applications"
entry=org.example.ruvo.ruvomp3.desktop
for type in audio/mpeg audio/x-wav; do
  x gio mime "$type" "$entry" >/dev/null
  # Read whole, not through grep -q: with pipefail, gio writing on after grep
  # has found its line would fail the check. The quotes follow the locale.
  defaults=$(x gio mime "$type")
  [[ $defaults =~ (^|$'\n')"Default application for "."$type".": $entry"($'\n'|$) ]] ||
    e2e_fail "the player is not the default for $type: $defaults"
done
# What every player the desktop starts plays into.
export QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$E2E_TMP/heard.raw SDL_DISKAUDIODELAY=10

music=$(cd "$E2E_TMP" && pwd -P)/music
mkdir "$music"
for name in a.mp3:440 c.mp3:550 e.mp3:770 f.mp3:880; do
  sox -q -n -r 44100 -c 2 "$music/${name%:*}" synth 20 sine "${name#*:}"
done
sox -q -n -r 44100 -c 2 "$music/b.wav" synth 20 sine 660
sox -q -n -r 44100 -c 2 "$music/d.wav" synth 20 sine 990


# ---- the file manager opens a.mp3, then b.wav

pl_watch_player
# The save dialog opens where the player starts: where the file manager runs.
cd "$music"
x gio open "$music/a.mp3"
e2e_until "$E2E_WAIT" one_player || e2e_fail "gio open started no player ($(player_count) running)"
e2e_until "$E2E_WAIT" e2e_player_window || failed "the player gio started shows no window"
pl_expect_track 1 "$music/a.mp3"
[[ $(pl_status) == Playing ]] || failed "after gio open a.mp3 the player is $(pl_status)"
heard_loud() { [[ -s $SDL_DISKAUDIOFILE ]] && awk -v peak="$(pl_peak "$SDL_DISKAUDIOFILE")" 'BEGIN { exit !(peak > 0.2) }'; }
e2e_until "$E2E_WAIT" heard_loud || failed "nothing sounded in the disk driver"
echo "ok - gio open a.mp3 starts the player, and a.mp3 sounds"

first=$E2E_PLAYER_PID
x gio open "$music/b.wav"
pl_expect_track 2 "$music/b.wav"
[[ $(players) == "$first" && $(windows) == 1 ]] || failed "a second gio open left $(player_count) players, $(windows) windows"
echo "ok - a second gio open hands b.wav to the running player, which plays it"

# ---- the command line, with a missing path among good ones

status=0
(cd "$music" && timeout 30 ruvomp3 missing.mp3 c.mp3) >"$E2E_TMP/launch.out" 2>"$E2E_TMP/launch.err" || status=$?
((status == 0)) || failed "the hand-over launch ended with status $status: $(cat "$E2E_TMP/launch.err")"
grep -q 'missing.mp3: no such file or folder' "$E2E_TMP/launch.err" ||
  failed "the missing path was not named: '$(cat "$E2E_TMP/launch.err")'"
pl_expect_track 3 "$music/c.mp3"
[[ $(players) == "$first" ]] || failed "the launch left $(player_count) players"
echo "ok - ruvomp3 missing.mp3 c.mp3 names the missing one, hands c.mp3 over and exits 0"

# ---- the media controls

media_call() {
  x gdbus call --session --dest "$PL_BUS_NAME" --object-path "$PL_OBJECT" --method "$@"
}
media_call org.mpris.MediaPlayer2.Player.OpenUri "file://$music/d.wav" >/dev/null || failed "OpenUri of d.wav failed"
pl_expect_track 4 "$music/d.wav"
refusal=$(media_call org.mpris.MediaPlayer2.Player.OpenUri http://localhost/e.mp3 2>&1) &&
  failed "OpenUri of a web address was taken"
[[ $refusal == *NotSupported* ]] || failed "OpenUri of a web address: $refusal"
schemes=$(media_call org.freedesktop.DBus.Properties.Get org.mpris.MediaPlayer2 SupportedUriSchemes)
[[ $schemes == "(<['file']>,)" ]] || failed "SupportedUriSchemes is $schemes"
# The types offered to the media controls are the types the desktop entry
# claims.
types=$(media_call org.freedesktop.DBus.Properties.Get org.mpris.MediaPlayer2 SupportedMimeTypes |
  grep -o "'[^']*'" | tr -d "'" | sort)
claimed=$(sed -n 's/^MimeType=//p' "$prefix/share/applications/$entry" | tr ';' '\n' | sed '/^$/d' | sort)
[[ -n $types && $types == "$claimed" ]] || failed "SupportedMimeTypes: $(echo $types); the entry: $(echo $claimed)"
echo "ok - OpenUri plays a file and refuses a web address; the schemes and types are the entry's"

# ---- the list as the desktop sees it

pl_save_list_as all
pl_await_dialog_gone "$PL_SAVE_TITLE"
e2e_until "$E2E_WAIT" test -f "$music/all.qvl" || failed "no all.qvl after saving the list"
saved=$(sqlite3 -readonly "$music/all.qvl" 'SELECT "MP3文件名" FROM records ORDER BY rowid' | tr '\n' ' ')
[[ $saved == "$music/a.mp3 $music/b.wav $music/c.mp3 $music/d.wav " ]] || failed "the one window's list holds: $saved"
cd /
type_of() { x gio info -a standard::content-type "$1" | sed -n 's/^ *standard::content-type: //p'; }
cp "$music/all.qvl" "$music/all-without-ending"
sqlite3 "$music/other.qvl.db" 'CREATE TABLE t (x);'
cp "$music/other.qvl.db" "$music/other-without-ending"
for case in all.qvl:application/x-ruvomp3-playlist all-without-ending:application/x-ruvomp3-playlist \
  other-without-ending:application/vnd.sqlite3; do
  got=$(type_of "$music/${case%%:*}")
  [[ $got == "${case#*:}" ]] || failed "${case%%:*} is of type '$got', expected ${case#*:}"
done
[[ $(x gio mime application/x-ruvomp3-playlist) == *"$entry"* ]] || failed "no player for the list type"
echo "ok - a saved list is of the player's own type by its name and by its content; another SQLite file is not"

x gio open "$music/all.qvl"
pl_expect_track 5 "$music/a.mp3"
echo "ok - gio open of a saved list appends its items and plays the first"

# ---- a running player that does not answer, and the one in line after it

kill -STOP "$first"
begin=${EPOCHREALTIME/./}
SDL_DISKAUDIOFILE=$E2E_TMP/second.raw timeout -k 5 "$E2E_PLAYER_LIFETIME" ruvomp3 "$music/e.mp3" \
  >"$E2E_TMP/second.log" 2>&1 &
two_windows() { (($(windows) == 2)); }
e2e_until "$E2E_WAIT" two_windows || failed "no second window while the first player is stopped"
waited=$(((${EPOCHREALTIME/./} - begin) / 1000))
# Its own player, not a hand-over that went wrong: it says the first one did
# not answer.
grep -q 'does not answer' "$E2E_TMP/second.log" || failed "the launch said nothing of the stopped player"
second=$(players | grep -vx "$first")
echo "ok - with the running player stopped, a launch starts its own player ($waited ms)"

kill -CONT "$first"
e2e_stop "$first"
status=0
timeout 30 ruvomp3 "$music/f.mp3" >"$E2E_TMP/third.log" 2>&1 || status=$?
((status == 0)) || failed "the launch after the first player ended: status $status, $(cat "$E2E_TMP/third.log")"
e2e_running "$second" && [[ $(player_count) == 1 ]] || failed "$(player_count) players after the hand-over to the second"
second_playing() {
  x gdbus call --session --dest "$PL_BUS_NAME.instance$second" --object-path "$PL_OBJECT" \
    --method org.freedesktop.DBus.Properties.Get org.mpris.MediaPlayer2.Player Metadata 2>/dev/null |
    grep -q "file://$music/f.mp3"
}
e2e_until "$E2E_WAIT" second_playing || failed "the second player does not play f.mp3"
echo "ok - once the first player ends, the one started beside it takes the files"
