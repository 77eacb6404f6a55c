#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The player heard through a desktop's sound server, as a desktop runs it:
# PipeWire with its session manager and its PulseAudio face, in this test's
# own runtime folder and on its own session bus, playing into a null sink
# whose monitor is recorded. The player is started without SDL_AUDIODRIVER
# and picks its way to the server itself. What the server is told of the
# stream, what it hears, the loudness the media controls set, a server that
# dies and comes back, one that freezes when the player quits, and one that
# starts after the player.
# Usage: sound_server_test.sh PLAYER [CASE]
set -euo pipefail
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/desktop_helpers.sh"
source "$(dirname "$0")/playlist_helpers.sh"
player=$(readlink -f "${1:?usage: sound_server_test.sh PLAYER [CASE]}")
matcher=${E2E_SOUND_MATCH:-$(dirname "$player")/tests/e2e/e2e_sound_match}
[[ -x $matcher ]] || e2e_fail "no sound matcher at '$matcher'; build target e2e_sound_match or set E2E_SOUND_MATCH"

readonly SINK=e2e_sink
SERVER_PIDS=() RECORDER=''

server_processes_alive() {
  local pid
  for pid in "${SERVER_PIDS[@]}"; do e2e_running "$pid" || return 2; done
}

# The server listens, the session manager has made our sink the default,
# and so links new streams to it.
server_ready() {
  server_processes_alive || return 2
  [[ $(pactl info 2>/dev/null | sed -n 's/^Default Sink: //p') == "$SINK" ]]
}

server_start() {
  SERVER_PIDS=()
  # What a killed server left; the servers would take it for a live one.
  rm -rf "$XDG_RUNTIME_DIR"/pipewire-0* "$XDG_RUNTIME_DIR/pulse"
  pipewire >>"$E2E_TMP/pipewire.log" 2>&1 &
  SERVER_PIDS+=($!)
  e2e_until "$E2E_WAIT" test -S "$XDG_RUNTIME_DIR/pipewire-0" || server_failed "pipewire did not listen"
  # No Bluetooth here: its monitor needs a login manager's seats, and without
  # one (a container, a fresh build machine) the session manager gives up.
  mkdir -p "$XDG_CONFIG_HOME/wireplumber/bluetooth.lua.d"
  echo 'bluez_monitor.enabled = false' >"$XDG_CONFIG_HOME/wireplumber/bluetooth.lua.d/80-no-bluetooth.lua"
  wireplumber >>"$E2E_TMP/wireplumber.log" 2>&1 &
  SERVER_PIDS+=($!)
  pipewire-pulse >>"$E2E_TMP/pipewire-pulse.log" 2>&1 &
  SERVER_PIDS+=($!)
  # No client may ask before the socket is there: PulseAudio's client library
  # makes the server's folder itself, and a server that finds it made gives up.
  e2e_until "$E2E_WAIT" test -S "$XDG_RUNTIME_DIR/pulse/native" || server_failed "pipewire-pulse did not listen"
  e2e_until "$E2E_WAIT" pactl info >/dev/null 2>&1 || server_failed "pipewire-pulse did not answer"
  pactl load-module module-null-sink sink_name="$SINK" >/dev/null || server_failed "no null sink"
  # The session manager links new streams to the default sink, or to the
  # only sink there is; it takes the setting once it has started, which on
  # a fresh machine may be a while after the server answers, and a machine
  # without a login manager may never give it one.
  e2e_until 5 made_default || pactl list short sinks | grep -q "$SINK" ||
    server_failed "no sink $SINK: $(pactl info 2>&1)"
}

made_default() {
  server_processes_alive || return 2
  pactl set-default-sink "$SINK" 2>/dev/null && server_ready
}

server_failed() {
  ss -xlp 2>/dev/null | grep -F "$XDG_RUNTIME_DIR" >&2 || true
  tail -n 20 "$E2E_TMP"/pipewire*.log "$E2E_TMP"/wireplumber.log >&2 2>/dev/null || true
  e2e_fail "$*"
}

server_signal() {
  local pid
  for pid in "${SERVER_PIDS[@]}"; do kill "-$1" "$pid" 2>/dev/null || true; done
}

server_kill() {
  server_signal KILL
  local pid
  for pid in "${SERVER_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  SERVER_PIDS=()
}

cleanup() {
  local status=$?
  [[ -n $RECORDER ]] && e2e_stop "$RECORDER"
  if ((${#SERVER_PIDS[@]})); then
    server_signal CONT
    # The player goes before the server, so that it never sees it vanish.
    [[ -n ${E2E_PLAYER_PID:-} ]] && e2e_stop "$E2E_PLAYER_PID"
    server_kill
  fi
  dt_on_exit "$status"
}

# What reaches the sink from now on, as raw 44100 Hz s16 stereo in $1.
record_start() {
  parec -d "$SINK.monitor" --raw --format=s16le --rate=44100 --channels=2 >"$1" 2>"$E2E_TMP/parec.log" &
  RECORDER=$!
  e2e_until "$E2E_WAIT" recording || server_failed "parec never recorded: $(cat "$E2E_TMP/parec.log")"
}

recording() {
  e2e_running "$RECORDER" || return 2
  pactl list short source-outputs | grep -q .
}

# Stops the recorder once $1 holds $2 seconds of sound, counted from the
# first audible sample: the sink runs in real time, so this waits as long as
# the sound lasts, however busy the machine.
record_until() {
  e2e_until 60 holds_seconds_after_sound "$1" "$2" ||
    e2e_fail "no $2 s of sound recorded (peak $(pl_peak "$1"); $(stat -c %s "$1") bytes)"
  e2e_stop "$RECORDER"
  RECORDER=''
}

holds_seconds_after_sound() {
  local peak
  peak=$(pl_peak "$1")
  [[ -n $peak ]] && awk -v p="$peak" 'BEGIN { exit !(p > 0.05) }' || return 1
  local first
  first=$(first_sound_byte "$1") || return 1
  (($(stat -c %s "$1") >= first + $2 * 44100 * 4))
}

# The byte offset of the first sample louder than about -40 dB.
first_sound_byte() { sound_after "$1" 0 first; }

# The peak, 0 to 1, from $2 seconds after the first sound to the end: what a
# start sounds like once whatever the server still held from before is out.
peak_after() { sound_after "$1" "$2" peak; }

sound_after() {
  python3 -c '
import array, sys
data = open(sys.argv[1], "rb").read()
samples = array.array("h", data[: len(data) // 4 * 4])
first = next((i // 2 * 2 for i, s in enumerate(samples) if abs(s) > 300), None)
if first is None:
    sys.exit(1)
if sys.argv[3] == "first":
    print(first * 2)
else:
    rest = samples[first + int(float(sys.argv[2]) * 44100) * 2 :]
    print(max(map(abs, rest), default=0) / 32768)' "$@"
}

# The media controls' Play, after which the sink hears the file; else fails with $1.
play_is_heard() {
  record_start "$E2E_TMP/heard.raw"
  dt_bus_call org.mpris.MediaPlayer2.Player.Play >/dev/null
  expect_status Playing
  record_until "$E2E_TMP/heard.raw" 1
  "$matcher" "$E2E_TMP/heard.raw" "$E2E_TMP/sweep.raw" || e2e_fail "$1"
}

status_is() { [[ $(dt_player_property PlaybackStatus) == "'$1'" ]]; }

expect_status() {
  e2e_until "$E2E_WAIT" status_is "$1" ||
    e2e_fail "PlaybackStatus is $(dt_player_property PlaybackStatus), not $1; player said: $(cat "$E2E_TMP/player.log")"
}

# A rising sweep, which correlates with nothing but itself: three seconds of
# it at the front of a file padded so the player counts it a minute long.
make_music() {
  mkdir -p "$E2E_TMP/music"
  cd "$E2E_TMP/music"
  sox -q -n -r 44100 -c 2 sweep.mp3 synth 3 sine 300-3000 vol 0.5
  pl_decode sweep.mp3 "$E2E_TMP/sweep.raw"
  truncate -s 1000000 sweep.mp3
}

start_playing() {
  export E2E_AUDIO=${1:-default}
  make_music
  e2e_start_player "$player"
  dt_wait_bus
  dt_fill_list
  dt_bus_call org.mpris.MediaPlayer2.Player.Next >/dev/null
}

# One property of the player's stream as the server has it, from pw-dump:
# the playback stream node of the process $E2E_PLAYER_PID's child.
stream_property() {
  pw-dump 2>/dev/null | python3 -c '
import json, sys
pids, key = sys.argv[1].split(), sys.argv[2]
for o in json.load(sys.stdin):
    props = o.get("info", {}).get("props", {})
    if props.get("media.class") == "Stream/Output/Audio" and str(props.get("application.process.id")) in pids:
        print(props.get(key, "(none)"))
        sys.exit(0)
sys.exit(1)' "$(player_pids)" "$1"
}

# The player runs under timeout, so it is the harness's child's child.
player_pids() { echo "$E2E_PLAYER_PID $(pgrep -P "$E2E_PLAYER_PID" | tr '\n' ' ')"; }

has_stream() { stream_property media.name >/dev/null; }

# Through PipeWire's own protocol, the stream carries its name, its role and
# the program's icon, and what the sink hears is the file. Through
# PulseAudio's, when the user asks SDL for it, the same.
stream() {
  server_start
  record_start "$E2E_TMP/heard.raw"
  start_playing
  expect_status Playing
  e2e_until "$E2E_WAIT" has_stream || e2e_fail "no playback stream of the player's in pw-dump"
  local key want got
  for key in media.name=RuvoMP3播放器 application.name=RuvoMP3播放器 media.role=music \
    application.icon-name=ruvomp3 client.api=none; do
    want=${key#*=}
    got=$(stream_property "${key%%=*}")
    [[ $got == "$want" || ($want == none && $got == '(none)') ]] ||
      e2e_fail "the stream's ${key%%=*} is '$got', not '$want'"
  done
  record_until "$E2E_TMP/heard.raw" 2
  "$matcher" "$E2E_TMP/heard.raw" "$E2E_TMP/sweep.raw" || e2e_fail "what the sink heard is not the file"

  e2e_stop "$E2E_PLAYER_PID"
  E2E_PLAYER_PID=''
  E2E_AUDIO=pulseaudio e2e_start_player "$player"
  dt_wait_bus
  dt_fill_list
  dt_bus_call org.mpris.MediaPlayer2.Player.Next >/dev/null
  e2e_until "$E2E_WAIT" sink_input_listed || e2e_fail "no sink input of the player's: $(pactl list sink-inputs)"
  local properties
  properties=$(pactl list sink-inputs)
  for key in 'media.role = "music"' 'application.icon_name = "ruvomp3"' 'media.name = "RuvoMP3播放器"' \
    'application.name = "RuvoMP3播放器"'; do
    grep -qF "$key" <<<"$properties" || e2e_fail "through PulseAudio the stream lacks $key: $properties"
  done
}

sink_input_listed() { pactl list sink-inputs | grep -qF 'RuvoMP3播放器'; }

# The media controls' Volume at 0.5 halves what the sink hears.
volume() {
  server_start
  record_start "$E2E_TMP/full.raw"
  start_playing
  record_until "$E2E_TMP/full.raw" 2
  dt_bus_call org.freedesktop.DBus.Properties.Set org.mpris.MediaPlayer2.Player Volume '<0.5>' >/dev/null
  dt_bus_call org.mpris.MediaPlayer2.Player.Stop >/dev/null
  record_start "$E2E_TMP/half.raw"
  dt_bus_call org.mpris.MediaPlayer2.Player.Play >/dev/null
  record_until "$E2E_TMP/half.raw" 2
  local full half
  full=$(peak_after "$E2E_TMP/full.raw" 1) half=$(peak_after "$E2E_TMP/half.raw" 1)
  awk -v f="$full" -v h="$half" 'BEGIN { r = h / f; exit !(r > 0.47 && r < 0.53) }' ||
    e2e_fail "at Volume 0.5 the peak is $half against $full at 1.0"
}

# The server dies while a track plays: the player says so once, tells the
# desktop it has stopped, and the next Play, once the server is back, is
# heard.
server_restart() {
  server_start
  start_playing
  expect_status Playing
  server_kill
  e2e_until "$E2E_WAIT" grep -q 'the sound device' "$E2E_TMP/player.log" ||
    e2e_fail "the player never noticed the server was gone: $(cat "$E2E_TMP/player.log")"
  expect_status Stopped
  server_start
  play_is_heard "after the restart the sink did not hear the file"
  local told
  told=$(grep -c 'the sound device' "$E2E_TMP/player.log")
  ((told == 1)) || e2e_fail "the loss was told $told times: $(cat "$E2E_TMP/player.log")"
}

# A server that stops answering never keeps the player from ending: 退出
# ends it even while its sound thread is stuck in the server, as it is
# through PulseAudio's protocol.
frozen_server() {
  local audio pressed
  for audio in default pulseaudio; do
    server_start
    start_playing "$audio"
    expect_status Playing
    server_signal STOP
    # Long enough for the stream to fill what the frozen server takes.
    sleep 1
    pressed=${EPOCHREALTIME/./}
    dt_click "$E2E_WINDOW" 185 100
    e2e_wait_exit 20
    echo "$audio: the player ended $(((${EPOCHREALTIME/./} - pressed) / 1000)) ms after 退出 (status $E2E_STATUS)"
    ((E2E_STATUS == 0)) || e2e_fail "the player ended with status $E2E_STATUS: $(cat "$E2E_TMP/player.log")"
    server_signal CONT
    server_kill
  done
}

# Autostarted before the desktop's sound: silent at first, and honest about
# it, then heard from the first Play after the server is up.
server_after_player() {
  start_playing
  e2e_until "$E2E_WAIT" grep -q 'no sound device' "$E2E_TMP/player.log" ||
    e2e_fail "the player did not say it has no sound device: $(cat "$E2E_TMP/player.log")"
  expect_status Stopped
  # The start that Next asked for runs on the player's sound thread, and
  # nothing outside tells when it has given up; a server that came up
  # meanwhile would be found by it and heard before the Play below. The
  # sound thread takes requests in order, so after this stop nothing plays.
  dt_bus_call org.mpris.MediaPlayer2.Player.Stop >/dev/null
  server_start
  play_is_heard "the sink did not hear the file"
  local told
  told=$(grep -c 'sound' "$E2E_TMP/player.log")
  ((told == 1)) || e2e_fail "$told lines about sound, where one says it all: $(cat "$E2E_TMP/player.log")"
}

cases=(stream volume server_restart frozen_server server_after_player)

e2e_case_setup() { dt_private_bus "$@"; }

run_case() {
  e2e_start_display
  trap cleanup EXIT
  "$1"
}

e2e_run_cases "$player" "${@:2}"
