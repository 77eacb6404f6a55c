#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The player as the desktop's media controls see it on the session bus
# (MPRIS): the transport methods, what PlaybackStatus and Metadata say after
# each, the change signals, Raise and Quit; and a player without any session
# bus still starts and runs.
# Usage: mpris_test.sh PLAYER [CASE]
set -euo pipefail
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/desktop_helpers.sh"
player=$(readlink -f "${1:?usage: mpris_test.sh PLAYER [CASE]}")

# Two files with a second of real MP3 at the front, padded to sizes that the
# player's estimate (16006.96 bytes a second) puts well inside whole seconds:
# 62.5 s and 131.2 s, long enough that no track ends during a case. The
# second name needs escaping in a URI, and sorts after the first.
first=b.mp3 first_length=62000000
second='第一 首.mp3' second_length=131000000
second_url_name=%E7%AC%AC%E4%B8%80%20%E9%A6%96.mp3

make_music() {
  mkdir "$E2E_TMP/music"
  cd "$E2E_TMP/music"
  sox -q -n -r 44100 -c 2 "$first" synth 1 sine 440
  sox -q -n -r 44100 -c 2 "$second" synth 1 sine 660
  truncate -s 1000000 "$first"
  truncate -s 2100000 "$second"
}

player_method() { dt_bus_call "org.mpris.MediaPlayer2.Player.$1" >/dev/null || e2e_fail "$1 failed"; }

# After $1, the player reports state $2 and, when playing, track $3 with its
# URL $4 and length $5 in microseconds.
expect_after() {
  local status metadata
  status=$(dt_player_property PlaybackStatus)
  metadata=$(dt_player_property Metadata)
  if [[ $2 == Stopped ]]; then
    [[ $status == "'Stopped'" && $metadata == *"'mpris:trackid': <objectpath '/org/mpris/MediaPlayer2/TrackList/NoTrack'>"* &&
      $metadata != *xesam:url* ]] || e2e_fail "after $1: $status $metadata, expected Stopped and no track"
    return 0
  fi
  local title url length
  title=$(dt_metadata_entry "$metadata" xesam:title)
  url=$(dt_metadata_entry "$metadata" xesam:url)
  length=$(dt_metadata_entry "$metadata" mpris:length)
  [[ $status == "'Playing'" && $title == "'$3'" && $url == "'file://$E2E_TMP/music/$4'" && $length == "int64 $5" ]] ||
    e2e_fail "after $1: $status $metadata, expected Playing '$3' at file://$E2E_TMP/music/$4, $5 µs"
}

# The list starts empty: Play has nothing to play. Next takes the first item,
# then the second; Play plays the current item again, PlayPause stops and
# starts it, and Previous goes back. A desktop widget follows the changes
# through PropertiesChanged, also those made in the window.
transport() {
  make_music
  e2e_start_player "$player"
  dt_wait_bus
  [[ $(dt_player_property CanSeek) == false ]] || e2e_fail "CanSeek is $(dt_player_property CanSeek)"
  # Made here: the background job opens it only once it runs, and a grep of a
  # file not there yet fails with the status that ends a wait at once.
  : >"$E2E_TMP/signals"
  timeout 600 gdbus monitor --session --dest "$DT_BUS_NAME" --object-path "$DT_OBJECT" >"$E2E_TMP/signals" 2>&1 &
  monitor=$!
  # Signals sent before it has subscribed would be missed.
  e2e_until "$E2E_WAIT" grep -q '^Monitoring signals' "$E2E_TMP/signals" ||
    e2e_fail "gdbus monitor did not start: $(cat "$E2E_TMP/signals")"
  player_method Play
  expect_after Play Stopped
  dt_fill_list

  player_method Next
  expect_after Next Playing b "$first" "$first_length"
  player_method Next
  expect_after "a second Next" Playing '第一 首' "$second_url_name" "$second_length"
  player_method Stop
  expect_after Stop Stopped
  player_method Play
  expect_after "Play after Stop" Playing '第一 首' "$second_url_name" "$second_length"
  player_method PlayPause
  expect_after "PlayPause while playing" Stopped
  player_method PlayPause
  expect_after "PlayPause while stopped" Playing '第一 首' "$second_url_name" "$second_length"
  player_method Previous
  expect_after Previous Playing b "$first" "$first_length"

  e2e_until "$E2E_WAIT" signalled 0 "'xesam:title': <'b'>" ||
    e2e_fail "no PropertiesChanged for Previous; the monitor saw: $(cat "$E2E_TMP/signals")"
  local seen
  seen=$(stat -c %s "$E2E_TMP/signals")
  dt_click "$E2E_WINDOW" 82 100
  e2e_until "$E2E_WAIT" signalled "$seen" "'PlaybackStatus': <'Stopped'>" ||
    e2e_fail "no PropertiesChanged for 停止 in the window; the monitor saw: $(tail -c "+$((seen + 1))" "$E2E_TMP/signals")"
  expect_after "停止 in the window" Stopped
  e2e_stop "$monitor"
}

# Whether the monitor printed, past its first $1 bytes, a change signal of
# the player interface holding $2.
signalled() {
  tail -c "+$(($1 + 1))" "$E2E_TMP/signals" |
    grep -F "org.freedesktop.DBus.Properties.PropertiesChanged ('org.mpris.MediaPlayer2.Player'" | grep -qF "$2"
}

# The desktop's volume slider sets the music's volume, brought into 0 to 1,
# and reads back what it set; and a second player running beside the first
# takes a name of its own, with its process id, and answers on it.
volume_and_second_player() {
  e2e_start_player "$player"
  dt_wait_bus
  [[ $(dt_player_property Volume) == 1.0 ]] || e2e_fail "Volume starts at $(dt_player_property Volume)"
  local set got
  for set in 0.25:0.25 1.7:1.0 -0.5:0.0 0.5:0.5; do
    dt_bus_call org.freedesktop.DBus.Properties.Set org.mpris.MediaPlayer2.Player Volume "<${set%:*}>" >/dev/null ||
      e2e_fail "setting Volume to ${set%:*} failed"
    got=$(dt_player_property Volume)
    [[ $got == "${set#*:}" ]] || e2e_fail "Volume set to ${set%:*} reads $got, not ${set#*:}"
  done

  "$player" >"$E2E_TMP/second.log" 2>&1 &
  local second=$!
  local name="$DT_BUS_NAME.instance$second"
  e2e_until "$E2E_WAIT" has_owner "$name" ||
    { e2e_stop "$second"; e2e_fail "the second player never took $name: $(cat "$E2E_TMP/second.log")"; }
  local identity
  identity=$(x gdbus call --session --dest "$name" --object-path "$DT_OBJECT" --method org.freedesktop.DBus.Properties.Get \
    org.mpris.MediaPlayer2 Identity)
  [[ $identity == "(<'RuvoMP3播放器'>,)" ]] || { e2e_stop "$second"; e2e_fail "the second player's Identity: $identity"; }
  has_owner "$DT_BUS_NAME" || { e2e_stop "$second"; e2e_fail "the first player lost its name"; }
  e2e_stop "$second"
}

has_owner() {
  [[ $(x gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner "$1" 2>/dev/null) == '(true,)' ]]
}

# Raise brings an iconified window back.
raise() {
  e2e_start_player "$player"
  dt_wait_bus
  x xdotool windowminimize "$E2E_WINDOW"
  e2e_until "$E2E_WAIT" wm_state Iconic || e2e_fail "the window did not iconify"
  dt_bus_call org.mpris.MediaPlayer2.Raise >/dev/null || e2e_fail "Raise failed"
  e2e_until "$E2E_WAIT" wm_state Normal ||
    e2e_fail "still not shown after Raise: $(x xprop -id "$E2E_WINDOW" WM_STATE _NET_WM_STATE 2>&1)"
}

wm_state() { x xprop -id "$E2E_WINDOW" WM_STATE | grep -q "window state: $1"; }

# Quit answers, then ends the player cleanly.
quit() {
  e2e_start_player "$player"
  dt_wait_bus
  dt_bus_call org.mpris.MediaPlayer2.Quit >/dev/null || e2e_fail "Quit failed"
  e2e_wait_exit "$E2E_WAIT"
  ((E2E_STATUS == 0)) || e2e_fail "player exited with status $E2E_STATUS after Quit"
}

# Nothing listens at the bus address: the player shows its window, plays and
# stops as ever, and its quit button still ends it cleanly.
no_bus() {
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$E2E_TMP/no-bus"
  make_music
  e2e_start_player "$player"
  dt_fill_list
  dt_click "$E2E_WINDOW" 124 100
  dt_click "$E2E_WINDOW" 82 100
  e2e_running "$E2E_PLAYER_PID" || e2e_fail "player ended after 下首 and 停止"
  dt_click "$E2E_WINDOW" 185 100
  e2e_wait_exit "$E2E_WAIT"
  ((E2E_STATUS == 0)) || e2e_fail "player exited with status $E2E_STATUS"
}

# No bus address at all, as in a bare X session: the player starts no bus of
# its own (the D-Bus library would autolaunch one that outlives it) and works
# as ever without the media controls.
no_bus_address() {
  unset DBUS_SESSION_BUS_ADDRESS
  make_music
  e2e_start_player "$player"
  dt_fill_list
  dt_click "$E2E_WINDOW" 124 100
  dt_click "$E2E_WINDOW" 185 100
  e2e_wait_exit "$E2E_WAIT"
  ((E2E_STATUS == 0)) || e2e_fail "player exited with status $E2E_STATUS"
  local left
  left=$(bus_daemons_of_this_run)
  [[ -z $left ]] || {
    kill -KILL $(cut -d' ' -f1 <<<"$left") 2>/dev/null || true
    e2e_fail "bus processes outlived the player: $left"
  }
}

# The D-Bus processes started under this run's home folder, with their command lines.
bus_daemons_of_this_run() {
  local pid
  for pid in $(pgrep -f 'dbus-(daemon|launch)' || true); do
    grep -qzF "HOME=$E2E_TMP/home" "/proc/$pid/environ" 2>/dev/null || continue
    echo "$pid $(tr '\0' ' ' <"/proc/$pid/cmdline")"
  done
}

cases=(transport volume_and_second_player raise quit no_bus no_bus_address)

e2e_case_setup() { [[ $2 == no_bus* ]] || dt_private_bus "$@"; }

# One case, on a server of its own.
run_case() {
  e2e_start_display
  dt_keep_shots_on_failure
  "$1"
}

e2e_run_cases "$player" "${@:2}"
