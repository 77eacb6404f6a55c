#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What playing costs the desktop's sound server as well as the player: a
# private PipeWire with its session manager and its PulseAudio face, playing
# into a null sink, as a desktop runs it, with nothing else connected. In
# turn, over windows of SECONDS each:
#   ruvomp3          the real program on a private Xvfb, SDL_AUDIODRIVER unset
#                    (its own choice of driver), driven as a user drives it:
#                    打开, 确定 in the add-files window, 下首
#   SDL2_mixer, SDL's choice   bare_playback, SDL_AUDIODRIVER unset: what SDL
#                    picks by itself on this desktop
#   SDL2_mixer, pipewire       bare_playback through SDL's PipeWire backend
# Each row shows the client's CPU and the server's (pipewire, pipewire-pulse
# and wireplumber together), user + system from /proc/PID/stat, and the driver
# the client used. Prints figures; it never fails on them. KEEP=1 keeps the
# scratch folder with the servers' logs.
set -euo pipefail

usage() {
  echo "usage: $0 --player PATH --floor PATH [--seconds S] [--runs N]" >&2
  exit "${1:-2}"
}

player='' floor='' seconds=30 runs=1
while (($#)); do
  case $1 in
    --player) player=${2:?}; shift 2 ;;
    --floor) floor=${2:?}; shift 2 ;;
    --seconds) seconds=${2:?}; shift 2 ;;
    --runs) runs=${2:?}; shift 2 ;;
    -h | --help) usage 0 ;;
    *) usage ;;
  esac
done
[[ -x $player && -x $floor && $seconds =~ ^[0-9]+$ && $seconds -ge 5 && $runs =~ ^[0-9]+$ && $runs -ge 1 ]] || usage
player=$(realpath "$player") floor=$(realpath "$floor")
for tool in Xvfb xdotool sox pipewire wireplumber pipewire-pulse pactl pw-dump; do
  command -v "$tool" >/dev/null || { echo "sound_server: $tool is missing (scripts/deps bench installs it)" >&2; exit 1; }
done

# The session manager and the player both want a session bus; a private one
# keeps the run away from any real desktop.
if [[ -z ${SOUND_SERVER_BUS:-} ]] && command -v dbus-run-session >/dev/null; then
  SOUND_SERVER_BUS=1 exec dbus-run-session -- "$0" --player "$player" --floor "$floor" --seconds "$seconds" \
    --runs "$runs" 2> >(grep -v 'Failed to set fd limit' >&2)
fi

readonly HZ=$(getconf CLK_TCK) WAIT=15
tmp=$(mktemp -d "${TMPDIR:-/tmp}/bench-sound-server.XXXXXX")
mkdir -p "$tmp/music" "$tmp/home"
mkdir -m 700 "$tmp/runtime"
export HOME=$tmp/home XDG_RUNTIME_DIR=$tmp/runtime
unset WAYLAND_DISPLAY XAUTHORITY SDL_AUDIODRIVER PULSE_SERVER PIPEWIRE_REMOTE
server=() x_pid='' client=''

source "$(dirname "$(realpath "$0")")/../support/processes.sh"
cleanup() {
  stop "$client"
  local pid
  for pid in "${server[@]}"; do stop "$pid"; done
  stop "$x_pid"
  [[ -n ${KEEP:-} ]] || rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
fail() {
  echo "sound_server: $*" >&2
  exit 1
}
cpu_us() {
  local s
  { read -r s <"/proc/$1/stat"; } 2>/dev/null || return 1
  s=${s##*) }
  local -a f
  read -r -a f <<<"$s"
  echo $(((f[11] + f[12]) * 1000000 / HZ))
}
server_cpu_us() {
  local pid sum=0 one
  for pid in "${server[@]}"; do
    one=$(cpu_us "$pid") || fail "the sound server ended"
    sum=$((sum + one))
  done
  echo "$sum"
}

# ---- the server
pipewire >"$tmp/pipewire.log" 2>&1 &
server+=($!)
until_ok "$WAIT" test -S "$XDG_RUNTIME_DIR/pipewire-0" || fail "pipewire did not start"
# No Bluetooth: its monitor needs a login manager's seats, and without one
# the session manager gives up.
mkdir -p "$HOME/.config/wireplumber/bluetooth.lua.d"
echo 'bluez_monitor.enabled = false' >"$HOME/.config/wireplumber/bluetooth.lua.d/80-no-bluetooth.lua"
wireplumber >"$tmp/wireplumber.log" 2>&1 &
server+=($!)
pipewire-pulse >"$tmp/pipewire-pulse.log" 2>&1 &
server+=($!)
# No client may ask before the socket is there: PulseAudio's client library
# makes the server's folder itself, and a server that finds it made gives up.
until_ok "$WAIT" test -S "$XDG_RUNTIME_DIR/pulse/native" || fail "pipewire-pulse did not listen"
until_ok "$WAIT" pactl info >/dev/null 2>&1 || fail "pipewire-pulse did not answer"
pactl load-module module-null-sink sink_name=bench_sink >/dev/null
# The session manager makes the default-sink setting a while after it starts.
made_default() { pactl set-default-sink bench_sink 2>/dev/null && pactl info | grep -qx 'Default Sink: bench_sink'; }
until_ok "$WAIT" made_default || fail "the null sink never became the default"

# ---- the display, for the player
: >"$tmp/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$tmp/display" 2>"$tmp/xvfb.log" &
x_pid=$!
announced() { [[ $(wc -l <"$tmp/display") -ge 1 ]]; }
until_ok "$WAIT" announced || fail "Xvfb gave no display number"
export DISPLAY=:$(head -n 1 "$tmp/display")
x() { timeout "$WAIT" "$@"; }
window_named() { x xdotool search --onlyvisible "$@" 2>/dev/null | head -n 1; }
click() { x xdotool mousemove --window "$1" "$2" "$3" click 1; }

# Long enough that neither the track nor the player's count of it ends in a window.
track_seconds=$((seconds + 40))
sox -n -r 44100 -c 2 -C 128 "$tmp/music/long.mp3" synth "$track_seconds" sine 300-3000 pinknoise vol 0.5 ||
  fail "sox could not write an MP3"

# The protocol a client's playback stream came through, as the server lists
# it: "pipewire" for its own, "pulseaudio" for its PulseAudio face; empty
# while the client has no stream.
stream_api() {
  pw-dump 2>/dev/null | python3 -c '
import json, sys
objects = json.load(sys.stdin)
props = lambda o: o.get("info", {}).get("props", {})
clients = {o["id"]: props(o) for o in objects if o.get("type") == "PipeWire:Interface:Client"}
for o in objects:
    p = props(o)
    c = clients.get(p.get("client.id"), {})
    if p.get("media.class") == "Stream/Output/Audio" and str(c.get("application.process.id")) == sys.argv[1]:
        print("pulseaudio" if c.get("client.api") == "pipewire-pulse" else "pipewire")
        break' "$1"
}
playing() { [[ -n $(stream_api "$1") ]]; }

start_player() {
  (cd "$tmp/music" && QT_QPA_PLATFORM=xcb exec "$player") >"$tmp/player.log" 2>&1 &
  client=$!
  local window dialog
  player_window() { window=$(window_named --pid "$client" --classname '^ruvomp3$'); [[ -n $window ]]; }
  until_ok "$WAIT" player_window || fail "no window from the player"
  sleep 1
  click "$window" 20 100
  add_window() { dialog=$(window_named --name '^打开音频文件$'); [[ -n $dialog ]]; }
  until_ok "$WAIT" add_window || fail "打开 did not open the add-files window"
  sleep 1
  click "$dialog" 380 297
  gone() { ! add_window; }
  until_ok "$WAIT" gone || fail "确定 did not close the add-files window"
  sleep 0.5
  click "$window" 124 100
}

start_floor() {
  env "$@" "$floor" "$tmp/music/long.mp3" $((seconds + 30)) >"$tmp/floor.log" 2>&1 &
  client=$!
}

# Measures the client started by "$@" (a function and its arguments) over
# one window; appends "client_ms server_ms api" to the named array.
measure() {
  local into=$1
  shift
  "$@"
  until_ok "$WAIT" playing "$client" || fail "no stream from $*: $(cat "$tmp"/*.log | tail -n 5)"
  # Start-up work is not what is measured.
  sleep 3
  local c0 s0 c1 s1 api
  api=$(stream_api "$client")
  c0=$(cpu_us "$client") s0=$(server_cpu_us)
  sleep "$seconds"
  c1=$(cpu_us "$client") || fail "$* ended while measured"
  s1=$(server_cpu_us)
  stop "$client"
  client=''
  local -n list=$into
  list+=("$(((c1 - c0) / 1000)) $(((s1 - s0) / 1000)) $api")
}

declare -a player_rows=() sdl_rows=() native_rows=()
for ((r = 1; r <= runs; ++r)); do
  measure player_rows start_player
  measure sdl_rows start_floor
  measure native_rows start_floor SDL_AUDIODRIVER=pipewire
  echo "  round $r: ruvomp3 ${player_rows[-1]}, SDL's choice ${sdl_rows[-1]}, pipewire ${native_rows[-1]} (client ms, server ms, driver)"
done

median_of() {
  local field=$1
  shift
  printf '%s\n' "$@" | awk -v f="$field" '{ print $f }' | sort -g |
    awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
row() {
  local name=$1
  shift
  local client_ms server_ms api
  client_ms=$(median_of 1 "$@") server_ms=$(median_of 2 "$@")
  api=$(printf '%s\n' "$@" | awk '{ print $3 }' | sort -u | tr '\n' ' ')
  printf '%-34s %-12s %9.3f%% %9.3f%% %9.3f%%\n' "$name" "$api" \
    "$(awk -v m="$client_ms" -v s="$seconds" 'BEGIN { print m / 10 / s }')" \
    "$(awk -v m="$server_ms" -v s="$seconds" 'BEGIN { print m / 10 / s }')" \
    "$(awk -v a="$client_ms" -v b="$server_ms" -v s="$seconds" 'BEGIN { print (a + b) / 10 / s }')"
}

echo
echo "CPU while an MP3 plays into a null sink, % of one core over ${seconds} s$( ((runs > 1)) && echo ", medians of $runs rounds"):"
printf '%-34s %-12s %10s %10s %10s\n' "client" "driver" "client" "server" "both"
row "ruvomp3, its own choice" "${player_rows[@]}"
row "SDL2_mixer alone, SDL's choice" "${sdl_rows[@]}"
row "SDL2_mixer alone, pipewire" "${native_rows[@]}"
