#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What the player costs in CPU while a track plays and while it sits idle,
# beside SDL2_mixer alone playing the same file, all in one run.
#
# The real program is driven as a user drives it, on a private Xvfb with no
# window manager and SDL's dummy output: start it in a folder holding one long
# MP3, click 打开, click 确定 in the add-files window (it adds the folder's
# MP3s), click 下首 (which, with nothing current, plays the first item). CPU
# is user + system time of the whole process, all threads, read from
# /proc/PID/stat at the start and the end of one window of SECONDS, in which
# these run side by side:
#   ruvomp3 playing  from a few seconds into the track
#   ruvomp3 idle     a second player, just started, window shown, nothing played
#   floor            bare_playback: SDL2_mixer opened as the sound module opens
#                    it, the same file, nothing else
#   bare X marquee   bare_marquee_x: a window whose title strip scrolls one
#                    pixel every 100 ms, no toolkit: the least any program pays
#                    on this machine and X server for showing the scroll
#   bare Qt marquee  bare_marquee_qt: the display's timers and a title moved
#                    as a picture, in Qt Widgets, nothing else
# Afterwards, mpg123 decodes the file as fast as it goes; scaled to SECONDS of
# audio, it shows how much of the floor is the MP3 decoder itself.
#
# Prints figures and whether the bars are met; it never fails on them.
set -euo pipefail

usage() {
  cat <<EOF
usage: $0 --player PATH --floor PATH --bare-x PATH --bare-qt PATH [--seconds S] [--runs N] [--keep]
  --seconds  length of each measured window (60)
  --runs     rounds; the table shows medians (1)
  --keep     leave the scratch folder (player and Xvfb logs) in place
EOF
  exit "${1:-2}"
}

player='' floor='' bare_x='' bare_qt='' seconds=60 runs=1 keep=0
while (($#)); do
  case $1 in
    --player) player=${2:?}; shift 2 ;;
    --floor) floor=${2:?}; shift 2 ;;
    --bare-x) bare_x=${2:?}; shift 2 ;;
    --bare-qt) bare_qt=${2:?}; shift 2 ;;
    --seconds) seconds=${2:?}; shift 2 ;;
    --runs) runs=${2:?}; shift 2 ;;
    --keep) keep=1; shift ;;
    -h | --help) usage 0 ;;
    *) usage ;;
  esac
done
[[ -x $player && -x $floor && -x $bare_x && -x $bare_qt ]] || usage
# The player starts in a scratch folder, so a relative path would miss.
player=$(realpath "$player") floor=$(realpath "$floor") bare_x=$(realpath "$bare_x") bare_qt=$(realpath "$bare_qt")
[[ $seconds =~ ^[0-9]+$ && $seconds -ge 5 && $runs =~ ^[0-9]+$ && $runs -ge 1 ]] || usage
for tool in Xvfb xdotool sox soxi mpg123; do
  command -v "$tool" >/dev/null || { echo "playing_cost: $tool is missing (scripts/deps installs it)" >&2; exit 1; }
done

# A desktop session has a session bus, and the player talks to it on every
# operation; a private one stands in, so no real desktop hears of the run.
if [[ -z ${PLAYING_COST_BUS:-} ]] && command -v dbus-run-session >/dev/null; then
  # The daemon's complaint that it may not raise its file limit is noise here.
  PLAYING_COST_BUS=1 exec dbus-run-session -- "$0" --player "$player" --floor "$floor" --bare-x "$bare_x" \
    --bare-qt "$bare_qt" --seconds "$seconds" \
    --runs "$runs" $( ((keep)) && echo --keep) 2> >(grep -v 'Failed to set fd limit' >&2)
fi

readonly HZ=$(getconf CLK_TCK)
readonly WAIT=15

tmp=$(mktemp -d "${TMPDIR:-/tmp}/bench-playing-cost.XXXXXX")
music=$tmp/music
mkdir -p "$music" "$tmp/home" "$tmp/config" "$tmp/cache" "$tmp/data"
mkdir -m 700 "$tmp/runtime"
x_pid='' player_pid='' idle_pid='' floor_pid='' bare_x_pid='' bare_qt_pid=''

# An exited child that is not yet reaped still answers kill -0; its state says Z.
alive() {
  local s
  { read -r s <"/proc/$1/stat"; } 2>/dev/null || return 1
  s=${s##*) }
  [[ ${s%% *} != Z ]]
}
stop() {
  [[ -n $1 ]] || return 0
  kill -TERM "$1" 2>/dev/null || true
  for _ in $(seq 50); do alive "$1" || break; sleep 0.1; done
  kill -KILL "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}
cleanup() {
  stop "$player_pid"
  stop "$idle_pid"
  stop "$floor_pid"
  stop "$bare_x_pid"
  stop "$bare_qt_pid"
  stop "$x_pid"
  if ((keep)); then echo "scratch folder kept: $tmp"; else rm -rf "$tmp"; fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

fail() {
  echo "playing_cost: $*" >&2
  for log in "$tmp"/*.log; do
    [[ -s $log ]] && { echo "--- $(basename "$log") ---"; tail -n 20 "$log"; } >&2
  done
  exit 1
}

# Retries "$@" for up to $1 seconds.
until_ok() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

# CPU time of a whole process, in microseconds. The scheduler's run time of
# each thread (schedstat) is exact, where /proc/PID/stat counts in 1/100 s,
# too coarse for the references that run a few milliseconds a second. A thread
# that ends is no longer listed, and a toolkit's idle pooled threads do end,
# half a minute after their last task: the threads are read every half
# second, and an ended one counts up to its last reading, which misses at
# most what it ran in its last half second. The tick count stands in where
# there is no schedstat.
cpu_ticks_us() {
  local s
  { read -r s <"/proc/$1/stat"; } 2>/dev/null || return 1
  s=${s##*) }
  local -a f
  read -r -a f <<<"$s"
  echo $(((f[11] + f[12]) * 1000000 / HZ))
}

# "TID name microseconds" for every thread.
thread_us() {
  local t s ns name
  for t in /proc/"$1"/task/*; do
    { read -r ns _ <"$t/schedstat" && read -r name <"$t/comm"; } 2>/dev/null || continue
    echo "${t##*/} ${name// /_} $((ns / 1000))"
  done
}
has_schedstat() { [[ -r /proc/self/schedstat ]]; }

# How far into the file the process has read: proof that it is decoding, and
# at what pace. Empty while the file is not open.
read_offset() {
  local fd
  for fd in /proc/"$1"/fd/*; do
    if [[ $(readlink "$fd" 2>/dev/null) == "$music/long.mp3" ]]; then
      sed -n 's/^pos:\s*//p' "/proc/$1/fdinfo/${fd##*/}"
      return 0
    fi
  done
}

# Opens and closes a measured window on process $2, kept under the name $1;
# note_threads reads its threads meanwhile. close sets CPU[$1] (microseconds),
# READ[$1] (bytes of the file read meanwhile, empty if it was not open at both
# ends) and THREADS[$1] (milliseconds per thread).
declare -A CPU=() READ=() THREADS=() ticks0=() read0=()
open_window() {
  thread_us "$2" >"$tmp/$1.threads"
  : >"$tmp/$1.seen"
  read0[$1]=$(read_offset "$2")
  ticks0[$1]=$(cpu_ticks_us "$2") || fail "$1 ended before it was measured"
}
note_threads() { thread_us "$2" >>"$tmp/$1.seen"; }
close_window() {
  local ticks1 read1
  ticks1=$(cpu_ticks_us "$2") || fail "$1 ended while measured"
  note_threads "$@"
  read1=$(read_offset "$2")
  # Per thread: its last reading less its reading at the start, or the whole
  # of it for one born meanwhile.
  awk 'NR == FNR { was[$1] = $3; next }
       { if ($3 > now[$1]) now[$1] = $3; name[$1] = $2 }
       END { for (t in now) printf "%s %s %d\n", t, name[t], now[t] - (t in was ? was[t] : 0) }' \
    "$tmp/$1.threads" "$tmp/$1.seen" >"$tmp/$1.used"
  if has_schedstat; then
    CPU[$1]=$(awk '{ sum += $3 } END { print sum + 0 }' "$tmp/$1.used")
  else
    CPU[$1]=$((ticks1 - ticks0[$1]))
  fi
  READ[$1]=''
  [[ -n ${read0[$1]} && -n $read1 ]] && READ[$1]=$((read1 - read0[$1]))
  THREADS[$1]=$(awk '$3 >= 500 { printf "%s:%d ", $2, $3 / 1000 }' "$tmp/$1.used")
}

# ---- the file: a sweep on one channel and pink noise on the other, so the
# decoder has real work; at 128 kbit/s, the rate the player assumes when it
# counts an MP3's length from its size, so the player's own countdown does not
# end the track (and start it again) inside the window.
track_seconds=$((seconds + 40))
sox -n -r 44100 -c 2 -C 128 "$music/long.mp3" synth "$track_seconds" sine 300-3000 pinknoise vol 0.5 ||
  fail "sox could not write an MP3 (libsox-fmt-mp3 missing?)"
track_seconds=$(soxi -D "$music/long.mp3")
track_bytes=$(stat -c %s "$music/long.mp3")
bytes_per_second=$(awk -v b="$track_bytes" -v s="$track_seconds" 'BEGIN { print b / s }')

# ---- the display
export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/config XDG_CACHE_HOME=$tmp/cache XDG_DATA_HOME=$tmp/data \
  XDG_RUNTIME_DIR=$tmp/runtime
unset WAYLAND_DISPLAY XAUTHORITY
: >"$tmp/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$tmp/display" 2>"$tmp/xvfb.log" &
x_pid=$!
display_announced() { [[ $(wc -l <"$tmp/display") -ge 1 ]]; }
until_ok "$WAIT" display_announced || fail "Xvfb gave no display number"
export DISPLAY=:$(head -n 1 "$tmp/display")

x() { timeout "$WAIT" "$@"; }
window_named() { x xdotool search --onlyvisible "$@" 2>/dev/null | head -n 1; }
click() { x xdotool mousemove --window "$1" "$2" "$3" click 1; }

# ---- one round: the five processes are measured side by side over the same
# window, so that whatever else the machine does weighs on each alike; then
# mpg123 on its own.
declare -a idle_s=() playing_s=() floor_s=() bare_x_s=() bare_qt_s=() mpg123_s=() playing_rate=() floor_rate=() ratios=()
declare -a least_x=() least_qt=() over_qt=()

rate_of() { awk -v b="$1" -v r="$bytes_per_second" -v s="$seconds" 'BEGIN { printf "%.2f", b / r / s }'; }

# Starts the player in the music folder; sets started_pid and started_window.
start_player() {
  (cd "$music" && QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy exec "$player") >"$tmp/$1.log" 2>&1 &
  started_pid=$!
  player_window() {
    alive "$started_pid" || fail "the player ($1) ended at start-up"
    started_window=$(window_named --pid "$started_pid" --classname '^ruvomp3$')
    [[ -n $started_window ]]
  }
  until_ok "$WAIT" player_window || fail "no window from the player ($1)"
}

module_in() { grep -q ruvomp3-sound.so "/proc/$1/maps"; }

# Playing means: the file is open in the process and it keeps reading it.
wait_reading() {
  local first
  file_open() { first=$(read_offset "$1"); [[ -n $first ]]; }
  until_ok "$WAIT" file_open "$1" || fail "$2 did not open the MP3"
  reading_on() { local now; now=$(read_offset "$1"); [[ -n $now && $now -gt $first ]]; }
  until_ok "$WAIT" reading_on "$1" || fail "$2 opened the MP3 but reads nothing from it"
}

round() {
  local window dialog

  # The player that plays, driven as a user drives it.
  start_player playing
  player_pid=$started_pid window=$started_window
  sleep 1
  click "$window" 20 100
  add_window() { dialog=$(window_named --name '^打开音频文件$'); [[ -n $dialog ]]; }
  until_ok "$WAIT" add_window || fail "打开 did not open the add-files window"
  sleep 1
  click "$dialog" 380 297
  add_window_gone() { ! add_window; }
  until_ok "$WAIT" add_window_gone || fail "确定 did not close the add-files window"
  sleep 0.5
  click "$window" 124 100
  until_ok "$WAIT" module_in "$player_pid" || fail "下首 loaded no sound module"
  wait_reading "$player_pid" "the player"
  grep -q 'no sound' "$tmp/playing.log" && fail "the player has no sound output"

  # The idle player, beside the first rather than over it.
  start_player idle
  idle_pid=$started_pid
  x xdotool windowmove "$started_window" 400 50

  # The floor waits longer than the window, so the harness ends it, not the clock.
  SDL_AUDIODRIVER=dummy "$floor" "$music/long.mp3" $((seconds + 30)) >"$tmp/floor.log" 2>&1 &
  floor_pid=$!
  floor_playing() { grep -q '^playing$' "$tmp/floor.log"; }
  until_ok "$WAIT" floor_playing || fail "bare_playback did not start playing"
  wait_reading "$floor_pid" "bare_playback"

  # The two marquees, each in its own window below the players'.
  local name left=0
  for name in bare_x bare_qt; do
    QT_QPA_PLATFORM=xcb "${!name}" "$left" 400 >"$tmp/$name.log" 2>&1 &
    left=$((left + 400))
    printf -v "${name}_pid" '%s' "$!"
    showing() { grep -q '^showing$' "$tmp/$name.log"; }
    until_ok "$WAIT" showing || fail "$name did not show its window"
  done

  # Start-up work (fonts, first paints, the decoder's first buffers) is not
  # what is measured.
  sleep 3
  open_window playing "$player_pid"
  open_window idle "$idle_pid"
  open_window floor "$floor_pid"
  open_window bare_x "$bare_x_pid"
  open_window bare_qt "$bare_qt_pid"
  local now end=$((${EPOCHREALTIME/./} + seconds * 1000000)) pid
  while now=${EPOCHREALTIME/./} && ((now < end)); do
    sleep "$(awk -v us=$((end - now)) 'BEGIN { printf "%.6f", (us > 500000 ? 0.5 : us / 1e6) }')"
    for name in playing idle floor bare_x bare_qt; do
      pid=${name}_pid
      [[ $name == playing ]] && pid=player_pid
      note_threads "$name" "${!pid}"
    done
  done
  close_window playing "$player_pid"
  close_window idle "$idle_pid"
  close_window floor "$floor_pid"
  close_window bare_x "$bare_x_pid"
  close_window bare_qt "$bare_qt_pid"
  [[ -n ${READ[playing]} ]] || fail "the player closed the MP3 while measured"
  [[ -n ${READ[floor]} ]] || fail "bare_playback closed the MP3 while measured"
  module_in "$idle_pid" && fail "the idle player loaded the sound module"
  for pid in player_pid idle_pid floor_pid bare_x_pid bare_qt_pid; do
    stop "${!pid}"
    printf -v "$pid" ''
  done
  playing_s+=("${CPU[playing]}") idle_s+=("${CPU[idle]}") floor_s+=("${CPU[floor]}")
  bare_x_s+=("${CPU[bare_x]}") bare_qt_s+=("${CPU[bare_qt]}")
  playing_rate+=("$(rate_of "${READ[playing]}")") floor_rate+=("$(rate_of "${READ[floor]}")")
  # Paired within the round: both shared the same minute of the machine.
  ratios+=("$(awk -v p="${CPU[playing]}" -v f="${CPU[floor]}" 'BEGIN { print (f > 0 ? p / f : 1e9) }')")
  # The least a player could reach: the sound plus nothing but the scroll.
  least_x+=("$(awk -v m="${CPU[bare_x]}" -v f="${CPU[floor]}" 'BEGIN { print (f > 0 ? (f + m) / f : 1e9) }')")
  least_qt+=("$(awk -v m="${CPU[bare_qt]}" -v f="${CPU[floor]}" 'BEGIN { print (f > 0 ? (f + m) / f : 1e9) }')")
  over_qt+=("$(awk -v p="${CPU[playing]}" -v m="${CPU[bare_qt]}" -v f="${CPU[floor]}" 'BEGIN { print (f + m > 0 ? p / (f + m) : 1e9) }')")

  local times
  times=$( { TIMEFORMAT='%U %S'; time mpg123 -q -w /dev/null "$music/long.mp3" >/dev/null 2>&1; } 2>&1 )
  mpg123_s+=("$(awk -v u="${times% *}" -v s="${times#* }" -v t="$track_seconds" -v w="$seconds" \
    'BEGIN { printf "%.4f", (u + s) * w / t }')")
}

echo "${runs} round(s); in each, over the same ${seconds} s: the player playing, a second player idle, the floor and two bare marquees"
echo "track: $(printf '%.1f' "$track_seconds") s, $((track_bytes / 1024)) KiB, 128 kbit/s; SDL_AUDIODRIVER=dummy; Xvfb, no window manager"
for ((r = 1; r <= runs; ++r)); do
  round
  printf '  round %d: playing %d, floor %d (%.2fx), bare X %d, bare Qt %d, idle %d ms; mpg123 %s s per %d s of audio\n' \
    "$r" $((playing_s[-1] / 1000)) $((floor_s[-1] / 1000)) "${ratios[-1]}" $((bare_x_s[-1] / 1000)) \
    $((bare_qt_s[-1] / 1000)) $((idle_s[-1] / 1000)) "${mpg123_s[-1]}" "$seconds"
done

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

awk -v w="$seconds" -v runs="$runs" \
  -v idle="$(median "${idle_s[@]}")" -v playing="$(median "${playing_s[@]}")" -v floor="$(median "${floor_s[@]}")" \
  -v mpg="$(median "${mpg123_s[@]}")" -v prate="$(median "${playing_rate[@]}")" -v frate="$(median "${floor_rate[@]}")" \
  -v ratio="$(median "${ratios[@]}")" -v bx="$(median "${bare_x_s[@]}")" -v bq="$(median "${bare_qt_s[@]}")" \
  -v lx="$(median "${least_x[@]}")" -v lq="$(median "${least_qt[@]}")" -v oq="$(median "${over_qt[@]}")" -v pthreads="${THREADS[playing]}" -v fthreads="${THREADS[floor]}" -v ithreads="${THREADS[idle]}" '
function verdict(ok) { return ok ? "met" : "MISSED" }
BEGIN {
  idle_s = idle / 1e6; playing_s = playing / 1e6; floor_s = floor / 1e6; bx_s = bx / 1e6; bq_s = bq / 1e6
  printf "\n%-48s %8s %14s %10s\n", "CPU, user + system, over " w " s" (runs > 1 ? " (medians)" : ""), "CPU s", "% of one core", "read pace"
  printf "%-48s %8.3f %13.3f%% %9.2fx\n", "ruvomp3 playing the track", playing_s, 100 * playing_s / w, prate
  printf "%-48s %8.3f %13.3f%% %9.2fx\n", "floor: SDL2_mixer alone, same file and output", floor_s, 100 * floor_s / w, frate
  printf "%-48s %8.3f %13.3f%%\n", "bare X marquee: the scroll alone, no toolkit", bx_s, 100 * bx_s / w
  printf "%-48s %8.3f %13.3f%%\n", "bare Qt marquee: the display alone, Qt Widgets", bq_s, 100 * bq_s / w
  printf "%-48s %8.3f %13.3f%%\n", "mpg123 -q -w /dev/null, per " w " s of audio", mpg, 100 * mpg / w
  printf "%-48s %8.3f %13.3f%%\n", "ruvomp3 idle, window shown, nothing played", idle_s, 100 * idle_s / w
  printf "(read pace: bytes of the file read per second, 1.00x = real time)\n"
  printf "\nper thread, ms (last round):\n"
  printf "  ruvomp3 playing  %s\n  floor            %s\n  ruvomp3 idle     %s\n", pthreads, fthreads, ithreads
  printf "\nbars:\n"
  printf "  playing: ruvomp3 / floor   %7.2fx    (at most 1.50x)    %s\n", ratio, verdict(ratio <= 1.5)
  printf "  idle: share of one core    %7.3f%%    (at most 0.100%%)   %s\n", 100 * idle_s / w, verdict(100 * idle_s / w <= 0.1)
  printf "\nthe least any player could reach here, the floor plus only the scroll, / floor:\n"
  printf "  with no toolkit            %7.2fx\n  with Qt Widgets            %7.2fx\n", lx, lq
  printf "ruvomp3 / (floor + bare Qt marquee): %.2fx    (at most 1.05x)    %s\n", oq, verdict(oq <= 1.05)
}'
