#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Instructions the player's window thread runs while a track plays, beside the
# bare Qt marquee's in the same run, counted by callgrind. CPU time on a
# shared machine scatters by several per cent a round; instruction counts do
# not, so this is the figure to compare two builds by. The window is one
# whole title cycle by default (the title comes in from the right, crosses
# and goes out at the left), so every phase of the marquee counts once.
#
# The player is driven as playing_cost.sh drives it: a private Xvfb, one long
# MP3 in the folder it starts in, 打开, 确定, 下首. Needs valgrind, which
# scripts/deps does not install: only this bench uses it.
#
# Usage: window_instructions.sh PLAYER BARE_QT_MARQUEE [SECONDS]
# (build-release/bench/playing_cost/bench_window_instructions [SECONDS] fills in
# the first two)
set -euo pipefail

[[ $# -ge 2 && -x $1 && -x $2 ]] || {
  echo "usage: $0 PLAYER BARE_QT_MARQUEE [SECONDS]" >&2
  exit 2
}
player=$(realpath "$1") bare_qt=$(realpath "$2") seconds=${3:-51}
source "$(dirname "$(realpath "$0")")/../support/processes.sh"
for tool in Xvfb xdotool sox valgrind callgrind_control callgrind_annotate; do
  command -v "$tool" >/dev/null || { echo "window_instructions: $tool is missing" >&2; exit 1; }
done

tmp=$(mktemp -d "${TMPDIR:-/tmp}/bench-window-instructions.XXXXXX")
mkdir -p "$tmp/music" "$tmp/home" && mkdir -m 700 "$tmp/runtime"
pids=()
cleanup() {
  # The programs under valgrind write their last dump as they end: the
  # folder goes once they are gone.
  for pid in "${pids[@]}"; do stop "$pid"; done
  rm -rf "$tmp"
}
trap cleanup EXIT

sox -n -r 44100 -c 2 -C 128 "$tmp/music/long.mp3" synth 150 sine 300-3000 pinknoise vol 0.5
: >"$tmp/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$tmp/display" >/dev/null 2>&1 &
pids+=($!)
display_announced() { [[ $(wc -l <"$tmp/display") -ge 1 ]]; }
until_ok 30 display_announced || { echo "window_instructions: Xvfb gave no display number" >&2; exit 1; }
export DISPLAY=:$(head -n 1 "$tmp/display") HOME=$tmp/home XDG_RUNTIME_DIR=$tmp/runtime XDG_CONFIG_HOME=$tmp/home/.config \
  XDG_DATA_HOME=$tmp/home/.data QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy

grind() { # name program args... -> pid
  valgrind --tool=callgrind --instr-atstart=no --separate-threads=yes \
    --callgrind-out-file="$tmp/$1.%p" "${@:2}" >"$tmp/$1.log" 2>&1 &
  echo $!
}
window_of() { # pid -> window id, once shown
  local w
  for _ in $(seq 120); do
    w=$(xdotool search --onlyvisible --pid "$1" --classname '^ruvomp3$' 2>/dev/null | head -1)
    [[ -n $w ]] && { echo "$w"; return; }
    sleep 0.5
  done
  echo "window_instructions: the player showed no window" >&2
  exit 1
}

player_pid=$(cd "$tmp/music" && grind player "$player")
pids+=("$player_pid")
bare_pid=$(grind bare "$bare_qt" 400 0)
pids+=("$bare_pid")
w=$(window_of "$player_pid")
# Under callgrind the player takes a few seconds to answer its first clicks.
sleep 4
d=''
for _ in $(seq 10); do
  xdotool mousemove --window "$w" 20 100 click 1
  sleep 2
  d=$(xdotool search --onlyvisible --name '^打开音频文件$' 2>/dev/null | head -1)
  [[ -n $d ]] && break
done
[[ -n $d ]] || { echo "window_instructions: the add-files window did not open" >&2; exit 1; }
sleep 2
xdotool mousemove --window "$d" 380 297 click 1
sleep 4
xdotool mousemove --window "$w" 124 100 click 1
# Under way: the decoder started, the first steps of the title done.
sleep 6

callgrind_control -i on "$player_pid" >/dev/null
callgrind_control -i on "$bare_pid" >/dev/null
sleep "$seconds"
callgrind_control -d "$player_pid" >/dev/null
callgrind_control -d "$bare_pid" >/dev/null
sleep 2

total() { callgrind_annotate "$1" 2>/dev/null | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }'; }
# The dump taken above, of each process's first thread: the window's.
mine=$(total "$(find "$tmp" -name "player.$player_pid.*-01" | sort | tail -1)")
bare=$(total "$(find "$tmp" -name "bare.$bare_pid.*-01" | sort | tail -1)")
[[ -n $mine && -n $bare ]] || { echo "window_instructions: callgrind left no dump" >&2; exit 1; }
# A player that never started playing shows next to nothing.
((mine * 4 > bare)) || { echo "window_instructions: the player did not play ($mine instructions)" >&2; exit 1; }
echo "window thread instructions over $seconds s of playing"
printf '  %-40s %12s\n' "ruvomp3" "$mine" "bare Qt marquee (same run)" "$bare"
awk -v a="$mine" -v b="$bare" 'BEGIN { printf "  ruvomp3 / bare Qt marquee: %.2fx\n", a / b }'
