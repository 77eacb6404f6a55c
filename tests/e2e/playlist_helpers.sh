# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash disable=SC2034 # constants are for the sourcing scripts
# Sourced after harness.sh by the scripts that fill, play, save and load the
# playlist: a private session bus on which the player's MPRIS interface is
# read and its signals recorded, the add-files window, the playlist file
# dialogs, and test audio made with sox. Every wait is bounded, as in the
# harness.

readonly PL_BUS_NAME=org.mpris.MediaPlayer2.ruvomp3
readonly PL_OBJECT=/org/mpris/MediaPlayer2
PL_BUS_PID='' PL_MONITOR_PID=''

# Window-relative points of the main window, well inside their controls.
readonly PL_OPEN_BUTTON='20 100' PL_LIST_BUTTON='40 100' PL_NEXT_BUTTON='124 100'
readonly PL_SAVE_BUTTON='144 100' PL_QUIT_BUTTON='185 100'
readonly PL_FIRST_ROW='100 145' PL_LIST_BLANK='150 280'

# Stops what these helpers started, the player first so that it never sees
# its bus vanish, then everything the harness started.
pl_cleanup() {
  local pid
  for pid in ${E2E_PLAYER_PID:-} $PL_MONITOR_PID $PL_BUS_PID; do
    e2e_stop "$pid"
  done
  E2E_PLAYER_PID='' PL_MONITOR_PID='' PL_BUS_PID=''
  e2e_cleanup
}

# A session bus of this test's own, after e2e_start_display: parallel runs
# then never see each other's player.
pl_start_bus() {
  trap pl_cleanup EXIT
  : >"$E2E_TMP/bus.address"
  dbus-daemon --session --nofork --nopidfile --address="unix:path=$E2E_TMP/bus" --print-address=3 \
    3>"$E2E_TMP/bus.address" 2>"$E2E_TMP/bus.log" &
  PL_BUS_PID=$!
  e2e_until "$E2E_WAIT" pl_bus_announced || e2e_fail "dbus-daemon gave no address: $(cat "$E2E_TMP/bus.log")"
  IFS= read -r DBUS_SESSION_BUS_ADDRESS <"$E2E_TMP/bus.address"
  export DBUS_SESSION_BUS_ADDRESS
}

pl_bus_announced() {
  e2e_running "$PL_BUS_PID" || return 2
  local line
  IFS= read -r line <"$E2E_TMP/bus.address"
}

# Records every signal of the player's MPRIS object into $E2E_TMP/signals.log,
# one line each, from before the player starts until the test ends: a track
# that plays only for a moment still leaves its trace. Returns once the
# monitor is listening.
pl_watch_player() {
  # Made here: the background job opens it only once it runs, and a grep of a
  # file not there yet fails with the status that ends a wait at once.
  : >"$E2E_TMP/signals.log"
  stdbuf -oL gdbus monitor --session --dest "$PL_BUS_NAME" --object-path "$PL_OBJECT" \
    >"$E2E_TMP/signals.log" 2>&1 &
  PL_MONITOR_PID=$!
  e2e_until "$E2E_WAIT" pl_monitor_listening || e2e_fail "gdbus monitor did not start: $(cat "$E2E_TMP/signals.log")"
}

pl_monitor_listening() {
  e2e_running "$PL_MONITOR_PID" || return 2
  grep -q 'does not have an owner\|is owned by' "$E2E_TMP/signals.log"
}

# The paths of the tracks the player announced, oldest first, one a line.
pl_announced_tracks() {
  grep -o "'xesam:url': <'file://[^']*'>" "$E2E_TMP/signals.log" | sed "s|^'xesam:url': <'file://||; s|'>\$||" || true
}

# The playback states the player announced, oldest first, one a line.
pl_announced_states() {
  grep -o "'PlaybackStatus': <'[A-Za-z]*'>" "$E2E_TMP/signals.log" | sed "s|^'PlaybackStatus': <'||; s|'>\$||" || true
}

# Waits until the player has announced at least $1 tracks, for at most $2
# seconds (E2E_WAIT by default).
pl_await_tracks() {
  e2e_until "${2:-$E2E_WAIT}" pl_tracks_at_least "$1" ||
    e2e_fail "expected $1 announced tracks, got: $(pl_announced_tracks | tr '\n' ' ')"
}

pl_tracks_at_least() {
  e2e_running "$E2E_PLAYER_PID" || return 2
  (($(pl_announced_tracks | wc -l) >= $1))
}

# The $1st track the player announced must be the file $2; waits up to $3
# seconds (E2E_WAIT by default) for it to be announced at all.
pl_expect_track() {
  pl_await_tracks "$1" "${3:-$E2E_WAIT}"
  local got
  got=$(pl_announced_tracks | sed -n "$1p")
  [[ $got == "$2" ]] && return 0
  e2e_player_log
  e2e_fail "track $1 is '$got', expected '$2'; all: $(pl_announced_tracks | tr '\n' ' ')"
}

# Presses 下首 and checks that the next track announced is the file $1.
pl_expect_next() {
  local before
  before=$(pl_announced_tracks | wc -l)
  pl_click "$PL_NEXT_BUTTON"
  pl_expect_track $((before + 1)) "$1"
}

# One property of the player's MPRIS Player interface, as gdbus prints it.
pl_property() {
  x gdbus call --session --dest "$PL_BUS_NAME" --object-path "$PL_OBJECT" \
    --method org.freedesktop.DBus.Properties.Get org.mpris.MediaPlayer2.Player "$1"
}

# The playback state now: Playing or Stopped.
pl_status() {
  pl_property PlaybackStatus | sed -n "s/^(<'\([A-Za-z]*\)'>,)\$/\1/p"
}

# Clicks at a point of the main window given as "x y". One xdotool run moves
# and clicks, so the click lands where the move went; no --sync, which waits
# for ever when the pointer already rests on the point.
pl_click() {
  # shellcheck disable=SC2086 # the point is two words on purpose
  x xdotool mousemove --window "$E2E_WINDOW" $1 click 1
}

pl_double_click() {
  # shellcheck disable=SC2086
  x xdotool mousemove --window "$E2E_WINDOW" $1 click --repeat 2 --delay 80 1
}

# Waits for a shown window titled exactly $1 to be the active one and sets
# PL_DIALOG to it; keys typed after this reach its focused control.
pl_await_dialog() {
  PL_DIALOG=''
  e2e_until "$E2E_WAIT" pl_dialog_active "$1" || e2e_fail "no active window '$1' within ${E2E_WAIT} s"
}

pl_dialog_active() {
  e2e_running "$E2E_PLAYER_PID" || return 2
  local id active
  id=$(x xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1) || true
  active=$(x xdotool getactivewindow 2>/dev/null) || true
  [[ -n $id && $id == "$active" ]] && PL_DIALOG=$id
}

# Waits until no window titled $1 is shown any more.
pl_await_dialog_gone() {
  e2e_until "$E2E_WAIT" pl_no_window "$1" || e2e_fail "window '$1' still shown ${E2E_WAIT} s later"
}

pl_no_window() {
  e2e_running "$E2E_PLAYER_PID" || return 2
  [[ -z $(x xdotool search --onlyvisible --name "^$1\$" 2>/dev/null) ]]
}

pl_window_count() {
  x xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | wc -l
}

# ---- the add-files window "打开音频文件" (552 by 350; points relative to it)

readonly PL_ADD_TITLE='打开音频文件'

# Presses 打开 and waits for the window, which opens in the player's current
# directory with the drive box focused.
pl_open_add_files() {
  pl_click "$PL_OPEN_BUTTON"
  pl_await_dialog "$PL_ADD_TITLE"
}

# Moves the directory box to the subfolder $1 of the directory it shows by
# typing the folder's name into the tree, as a user jumps to an item. The
# tree reads the disk in the background, so the name is typed again until
# the file box lists something: the folder must hold files of the chosen
# type and the directory it starts in none.
pl_choose_subfolder() {
  # The drive box has the focus; the type box, then the tree, follow it.
  x xdotool key Tab Tab
  local deadline=$((${EPOCHREALTIME/./} + E2E_WAIT * 1000000))
  while :; do
    x xdotool type --delay 30 "$1"
    e2e_until 2 pl_file_box_lists && return 0
    ((${EPOCHREALTIME/./} < deadline)) || e2e_fail "the add-files window never listed the files of '$1'"
  done
}

# True when dark text shows in the top rows of the file box, which is white
# when empty.
pl_file_box_lists() {
  e2e_running "$E2E_PLAYER_PID" || return 2
  local darkest
  darkest=$(x import -silent -window "$PL_DIALOG" png:- 2>/dev/null |
    x convert - -crop 120x36+340+30 +repage -colorspace gray -format '%[fx:minima]' info: 2>/dev/null) || return 1
  [[ $darkest =~ ^0(\.[0-4]|$) ]]
}

# From the tree, chooses the type box's entry $1 below "*.mp3" (1 "*.wav",
# 2 "*.mid") with the keyboard, which fires the choice as a click would.
pl_choose_type() {
  x xdotool key shift+Tab
  local i
  for ((i = 0; i < $1; i++)); do x xdotool key Down; done
}

# Presses 确定 and waits for the window to close.
pl_confirm_add_files() {
  x xdotool mousemove --window "$PL_DIALOG" 380 297 click 1
  pl_await_dialog_gone "$PL_ADD_TITLE"
}

# ---- the playlist file dialogs

readonly PL_SAVE_TITLE='保存Mp3列表' PL_LOAD_TITLE='打开Mp3列表'

# Presses 保存, types $1 into the file name box and presses Enter.
pl_save_list_as() {
  pl_click "$PL_SAVE_BUTTON"
  pl_await_dialog "$PL_SAVE_TITLE"
  x xdotool type --delay 30 "$1"
  x xdotool key Return
}

# Presses 列表, types the path $1 and presses Enter, and waits for the dialog
# to close.
pl_load_list() {
  pl_click "$PL_LIST_BUTTON"
  pl_await_dialog "$PL_LOAD_TITLE"
  x xdotool type --delay 30 "$1"
  x xdotool key Return
  pl_await_dialog_gone "$PL_LOAD_TITLE"
}

# ---- test audio

# An MP3 of $2 seconds of a stereo sweep from $3 to $4 Hz on the left and back
# on the right: each file sounds like no other, and a lag has one best match.
pl_make_sweep_mp3() {
  local path=$1 seconds=$2 low=$3 high=$4
  sox -n -r 44100 -c 2 -b 16 "$path.wav" synth "$seconds" sine "$low-$high" sine "$high-$low" gain -6
  sox "$path.wav" -C 128 "$path"
  rm -f "$path.wav"
}

# What sox, not the player, decodes $1 to: raw 44100 Hz s16 stereo in $2.
pl_decode() {
  sox "$1" -t raw -r 44100 -e signed -b 16 -c 2 "$2"
}

# The peak of a raw capture of SDL's disk driver, from 0 to 1.
pl_peak() {
  sox -t raw -r 44100 -e signed -b 16 -c 2 "$1" -n stat 2>&1 | sed -n 's/^Maximum amplitude: *//p'
}
