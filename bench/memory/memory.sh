#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What the player holds in memory idle and while it plays, beside references
# measured in the same run, on a private Xvfb with SDL's dummy output:
#   ruvomp3 idle           the window shown, nothing added, nothing played
#   bare Qt window         bare_marquee_qt: a Qt Widgets window with the
#                          display's timers and nothing else
#   ruvomp3 playing MP3    a folder's MP3 added (打开, 确定) and played (下首)
#   ruvomp3 playing MIDI   the same with a MIDI file (*.mid in the type box)
#   SDL2_mixer, MP3/MIDI   bare_playback: SDL2_mixer alone playing the same
#                          file with the same General MIDI bank
# Each is read SETTLE seconds after it started playing (or showed), as the
# resident set (RSS, what the issue's figures count) and the proportional set
# (PSS, shared libraries split among their users). Medians over rounds.
# Prints figures and whether the bars are met; it never fails on them.
# KEEP=1 leaves the scratch folder; SMAPS_TO=DIR saves each reading's
# /proc/PID/smaps there, to see which mappings hold what.
set -euo pipefail

usage() {
  echo "usage: $0 --player PATH --floor PATH --bare-qt PATH [--runs N] [--settle S]" >&2
  exit "${1:-2}"
}
player='' floor='' bare_qt='' runs=3 settle=3
while (($#)); do
  case $1 in
    --player) player=${2:?}; shift 2 ;;
    --floor) floor=${2:?}; shift 2 ;;
    --bare-qt) bare_qt=${2:?}; shift 2 ;;
    --runs) runs=${2:?}; shift 2 ;;
    --settle) settle=${2:?}; shift 2 ;;
    -h | --help) usage 0 ;;
    *) usage ;;
  esac
done
[[ -x $player && -x $floor && -x $bare_qt && $runs =~ ^[0-9]+$ && $runs -ge 1 ]] || usage
player=$(realpath "$player") floor=$(realpath "$floor") bare_qt=$(realpath "$bare_qt")
for tool in Xvfb xdotool sox gdbus; do
  command -v "$tool" >/dev/null || { echo "memory: $tool is missing (scripts/deps bench installs it)" >&2; exit 1; }
done
# The bank the player's package brings, for both sides.
bank=/usr/share/sounds/sf2/TimGM6mb.sf2
[[ -f $bank ]] || { echo "memory: no $bank (scripts/deps installs timgm6mb-soundfont)" >&2; exit 1; }

# A desktop session has a session bus; a private one stands in.
if [[ -z ${MEMORY_BUS:-} ]] && command -v dbus-run-session >/dev/null; then
  MEMORY_BUS=1 exec dbus-run-session -- "$0" --player "$player" --floor "$floor" --bare-qt "$bare_qt" \
    --runs "$runs" --settle "$settle" 2> >(grep -v 'Failed to set fd limit' >&2)
fi

readonly WAIT=15
tmp=$(mktemp -d "${TMPDIR:-/tmp}/bench-memory.XXXXXX")
mkdir -p "$tmp/mp3" "$tmp/midi" "$tmp/home" "$tmp/config" "$tmp/cache" "$tmp/data"
mkdir -m 700 "$tmp/runtime"
export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/config XDG_CACHE_HOME=$tmp/cache XDG_DATA_HOME=$tmp/data \
  XDG_RUNTIME_DIR=$tmp/runtime SDL_AUDIODRIVER=dummy
unset WAYLAND_DISPLAY XAUTHORITY SDL_SOUNDFONTS
x_pid='' pid=''

source "$(dirname "$(realpath "$0")")/../support/processes.sh"
cleanup() {
  stop "$pid"
  stop "$x_pid"
  [[ -n ${KEEP:-} ]] || rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
fail() {
  echo "memory: $*" >&2
  exit 1
}

# ---- the files: a long MP3, and a long MIDI file of held chords
sox -n -r 44100 -c 2 -C 128 "$tmp/mp3/long.mp3" synth 120 sine 300-3000 pinknoise vol 0.5 ||
  fail "sox could not write an MP3"
python3 - "$tmp/midi/long.mid" <<'EOF'
import struct, sys
events = bytearray()
for bar in range(240):
    for note in (60, 64, 67):
        events += bytes([0, 0x90, note + bar % 12, 90])
    events += bytes([0x83, 0x60, 0x80, 60 + bar % 12, 0, 0, 0x80, 64 + bar % 12, 0, 0, 0x80, 67 + bar % 12, 0])
events += bytes([0, 0xFF, 0x2F, 0])
track = b"MTrk" + struct.pack(">I", len(events)) + events
open(sys.argv[1], "wb").write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 480) + track)
EOF

# ---- the display
: >"$tmp/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$tmp/display" 2>"$tmp/xvfb.log" &
x_pid=$!
announced() { [[ $(wc -l <"$tmp/display") -ge 1 ]]; }
until_ok "$WAIT" announced || fail "Xvfb gave no display number"
export DISPLAY=:$(head -n 1 "$tmp/display")
x() { timeout "$WAIT" "$@"; }
window_named() { x xdotool search --onlyvisible "$@" 2>/dev/null | head -n 1; }
click() { x xdotool mousemove --window "$1" "$2" "$3" click 1; }

# "RSS PSS" of process $1, in KiB.
memory_of() {
  local rss pss
  rss=$(sed -n 's/^VmRSS:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$1/status")
  pss=$(sed -n 's/^Pss:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$1/smaps_rollup")
  echo "$rss $pss"
}

# Starts the player in folder $1; sets pid and window.
start_player() {
  (cd "$1" && QT_QPA_PLATFORM=xcb exec "$player") >"$tmp/player.log" 2>&1 &
  pid=$!
  has_window() { window=$(window_named --pid "$pid" --classname '^ruvomp3$'); [[ -n $window ]]; }
  until_ok "$WAIT" has_window || fail "no window from the player"
}

# Adds the folder's files of type entry $1 (0 *.mp3, 2 *.mid) and presses 下首,
# which plays long.$2.
add_and_play() {
  local dialog
  sleep 1
  click "$window" 20 100
  add_window() { dialog=$(window_named --name '^打开音频文件$'); [[ -n $dialog ]]; }
  until_ok "$WAIT" add_window || fail "打开 did not open the add-files window"
  sleep 1
  if (($1 > 0)); then
    # The drive box has the focus; the type box follows it.
    x xdotool key Tab
    for ((i = 0; i < $1; i++)); do x xdotool key Down; done
    sleep 1
  fi
  click "$dialog" 380 297
  gone() { ! add_window; }
  until_ok "$WAIT" gone || fail "确定 did not close the add-files window"
  sleep 0.5
  click "$window" 124 100
  until_ok "$WAIT" playing_file "long.$2" || fail "下首 did not start long.$2 (type entry $1): $(metadata)"
}

# What the player tells the desktop it plays.
metadata() {
  x gdbus call --session --dest org.mpris.MediaPlayer2.ruvomp3 --object-path /org/mpris/MediaPlayer2 \
    --method org.freedesktop.DBus.Properties.Get org.mpris.MediaPlayer2.Player Metadata 2>&1
}
playing_file() { grep -q "xesam:url': <'file://.*/$1'>" <<<"$(metadata)"; }

declare -A samples=()
note() {
  samples[$1]+="$(memory_of "$pid");"
  [[ -z ${SMAPS_TO:-} ]] || cp "/proc/$pid/smaps" "$SMAPS_TO/$1.smaps"
}

for ((r = 1; r <= runs; ++r)); do
  QT_QPA_PLATFORM=xcb "$bare_qt" 0 0 >"$tmp/bare_qt.log" 2>&1 &
  pid=$!
  shown() { grep -q '^showing$' "$tmp/bare_qt.log"; }
  until_ok "$WAIT" shown || fail "bare_marquee_qt did not show its window"
  sleep "$settle"
  note bare_qt
  stop "$pid"

  start_player "$tmp/mp3"
  sleep "$settle"
  note idle
  add_and_play 0 mp3
  sleep "$settle"
  note mp3
  stop "$pid"

  start_player "$tmp/midi"
  add_and_play 2 mid
  sleep "$settle"
  note midi
  stop "$pid"

  for kind in mp3 midi; do
    SDL_SOUNDFONTS=$bank "$floor" "$tmp/$kind/long.${kind%i}" 600 >"$tmp/floor.log" 2>&1 &
    pid=$!
    started() { grep -q '^playing$' "$tmp/floor.log"; }
    until_ok "$WAIT" started || fail "bare_playback did not play $kind: $(cat "$tmp/floor.log")"
    sleep "$settle"
    note "floor_$kind"
    stop "$pid"
  done
  pid=''
  echo "  round $r done"
done

# Median of field $2 (1 RSS, 2 PSS) of the samples named $1, in MiB.
median() {
  tr ';' '\n' <<<"${samples[$1]}" | awk -v f="$2" 'NF { print $f / 1024 }' | sort -g |
    awk '{ v[NR] = $1 } END { printf "%.1f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

echo
printf '%-44s %9s %9s\n' "memory, MiB$( ((runs > 1)) && echo ", medians of $runs")" RSS PSS
for name in idle bare_qt mp3 floor_mp3 midi floor_midi; do
  case $name in
    idle) label="ruvomp3 idle, window shown" ;;
    bare_qt) label="bare Qt window (display timers only)" ;;
    mp3) label="ruvomp3 playing an MP3" ;;
    floor_mp3) label="SDL2_mixer alone playing the MP3" ;;
    midi) label="ruvomp3 playing a MIDI file" ;;
    floor_midi) label="SDL2_mixer alone playing the MIDI file" ;;
  esac
  printf '%-44s %9s %9s\n' "$label" "$(median "$name" 1)" "$(median "$name" 2)"
done
awk -v mp3="$(median mp3 1)" -v idle="$(median idle 1)" -v bare="$(median bare_qt 1)" '
function verdict(ok) { return ok ? "met" : "MISSED" }
BEGIN {
  printf "\nbars (RSS):\n"
  printf "  MP3 playing               %6.1f MiB   (at most 45.0)          %s\n", mp3, verdict(mp3 <= 45)
  printf "  idle                      %6.1f MiB   (at most bare Qt + 5: %.1f) %s\n", idle, bare + 5, verdict(idle <= bare + 5)
}'
