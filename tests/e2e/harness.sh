# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the end-to-end scripts: a private X server with a window manager,
# the player started on it, and the means to drive it and collect its exit
# status. Every wait is bounded so that a hung program fails a test instead of
# stalling the run.

set -euo pipefail

# Seconds the player may live at all; far above any case, so it only fires on a hang.
readonly E2E_PLAYER_LIFETIME=300
readonly E2E_WAIT=30

e2e_fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# X queries go through this: a wedged server must not wedge the test.
x() { timeout "$E2E_WAIT" "$@"; }

# True while the process exists and has not yet exited; an exited but unreaped
# child still answers kill -0, so the state letter is read instead.
e2e_running() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  [[ ${stat%% *} != Z ]]
}

e2e_gone() { ! e2e_running "$1"; }

# Ends one child of this shell: politely, then for sure after five seconds.
e2e_stop() {
  local pid=$1
  kill -TERM "$pid" 2>/dev/null || true
  e2e_until 5 e2e_gone "$pid" || true
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

# Retries "$@" until it succeeds (0), gives up (2: no point waiting on), or
# $1 seconds have passed; the deadline is on the clock, so a loaded machine
# stretches no wait.
e2e_until() {
  local deadline=$((${EPOCHREALTIME/./} + $1 * 1000000)) status
  shift
  while :; do
    status=0
    "$@" || status=$?
    ((status == 0)) && return 0
    ((status == 2)) && return 1
    ((${EPOCHREALTIME/./} < deadline)) || return 1
    sleep 0.05
  done
}

e2e_cleanup() {
  local pid
  for pid in ${E2E_PLAYER_PID:-} ${E2E_WM_PID:-} ${E2E_X_PID:-}; do
    e2e_stop "$pid"
  done
  E2E_PLAYER_PID='' E2E_WM_PID='' E2E_X_PID=''
  [[ -n ${E2E_TMP:-} ]] && rm -rf "$E2E_TMP"
  E2E_TMP=''
}

# Starts Xvfb on a display it picks itself (so parallel runs never collide)
# and openbox on it, and waits until openbox manages the screen.
e2e_start_display() {
  # The player types a file by marks anywhere in its path ("mp3", "wav",
  # "mid"): the folders the tests make must carry none of them.
  E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/player-e2e.XXXXXX")
  trap e2e_cleanup EXIT
  # Turned into an ordinary exit so that the cleanup above still runs.
  trap 'exit 130' INT
  trap 'exit 143' TERM
  # Nothing the window manager or the player writes may land in the user's home.
  export HOME=$E2E_TMP/home XDG_CONFIG_HOME=$E2E_TMP/config XDG_CACHE_HOME=$E2E_TMP/cache \
    XDG_DATA_HOME=$E2E_TMP/data XDG_RUNTIME_DIR=$E2E_TMP/runtime
  mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  unset WAYLAND_DISPLAY

  : >"$E2E_TMP/display"
  # Without -noreset the server resets whenever its last client leaves; a
  # probe that disconnects just as openbox connects would have openbox's
  # half-made connection dropped.
  Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp -noreset 3>"$E2E_TMP/display" 2>"$E2E_TMP/xvfb.log" &
  E2E_X_PID=$!
  # Xvfb writes the number, then a newline, once it accepts clients; read
  # fails until the whole line is there.
  local number=''
  e2e_until "$E2E_WAIT" e2e_display_announced ||
    e2e_fail "Xvfb gave no display number: $(e2e_x_state)"
  IFS= read -r number <"$E2E_TMP/display"
  [[ $number =~ ^[0-9]+$ ]] || e2e_fail "Xvfb announced display '$number'"
  export DISPLAY=:$number

  openbox --sm-disable >"$E2E_TMP/openbox.log" 2>&1 &
  E2E_WM_PID=$!
  e2e_until "$E2E_WAIT" e2e_wm_ready && return 0
  cat "$E2E_TMP/openbox.log" >&2
  e2e_fail "openbox did not take display $DISPLAY: $(e2e_x_state)"
}

e2e_display_announced() {
  e2e_running "$E2E_X_PID" || return 2
  local line
  IFS= read -r line <"$E2E_TMP/display"
}

e2e_wm_ready() {
  e2e_running "$E2E_WM_PID" || return 2
  x xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

# For failure messages: whether our X server is still up, and what it said.
e2e_x_state() {
  if e2e_running "$E2E_X_PID"; then echo -n "Xvfb running"; else echo -n "Xvfb gone"; fi
  [[ -s $E2E_TMP/xvfb.log ]] && echo -n "; Xvfb said: $(tr '\n' ' ' <"$E2E_TMP/xvfb.log")"
  echo
}

# Starts the player and sets E2E_WINDOW to its window once openbox has mapped it.
# E2E_AUDIO names SDL's sound driver for it; the silent one unless a test
# listens (disk, with SDL_DISKAUDIOFILE), or "default" for the player's own
# choice, as a user's desktop runs it.
e2e_start_player() {
  local player=$1 audio=(SDL_AUDIODRIVER="${E2E_AUDIO:-dummy}")
  [[ ${E2E_AUDIO:-} == default ]] && audio=(-u SDL_AUDIODRIVER)
  QT_QPA_PLATFORM=xcb env "${audio[@]}" \
    timeout -k 5 "$E2E_PLAYER_LIFETIME" "$player" >"$E2E_TMP/player.log" 2>&1 &
  E2E_PLAYER_PID=$!
  E2E_WINDOW=''
  e2e_until "$E2E_WAIT" e2e_player_window && return 0
  e2e_player_log
  e2e_running "$E2E_PLAYER_PID" && e2e_fail "no player window within ${E2E_WAIT} s"
  local status=0
  wait "$E2E_PLAYER_PID" || status=$?
  E2E_PLAYER_PID=''
  e2e_fail "player ended with status $status before showing its window"
}

# The display is private, so the class alone names the player's window.
e2e_player_window() {
  e2e_running "$E2E_PLAYER_PID" || return 2
  E2E_WINDOW=$(x xdotool search --onlyvisible --classname '^ruvomp3$' 2>/dev/null | head -n 1) || true
  [[ -n $E2E_WINDOW ]]
}

# Waits up to $1 seconds for the player to end and sets E2E_STATUS to its exit
# status (128+n when signal n ended it). Fails if it is still running then.
e2e_wait_exit() {
  e2e_until "$1" e2e_gone "$E2E_PLAYER_PID" || e2e_fail "player still running ${1} s later"
  E2E_STATUS=0
  wait "$E2E_PLAYER_PID" || E2E_STATUS=$?
  E2E_PLAYER_PID=''
}

e2e_player_log() {
  [[ -s $E2E_TMP/player.log ]] || return 0
  echo "--- player output:" >&2
  cat "$E2E_TMP/player.log" >&2
}

# Moves the pointer to (x, y) inside the player's window.
e2e_point() {
  # --sync waits for the pointer to move, so a pointer already there would
  # wait for ever: step beside the point first.
  x xdotool mousemove --window "$E2E_WINDOW" "$(($1 + 1))" "$2"
  x xdotool mousemove --sync --window "$E2E_WINDOW" "$1" "$2"
}

# Runs the calling script's cases (the array $cases): with a case name, that
# one case through the script's run_case, after the script's e2e_case_setup
# if it has one (which may start the script again, on a bus of its own);
# without, every case, each as a fresh run of the script, since under "if"
# bash would ignore set -e in everything a case calls.
# usage: e2e_run_cases PLAYER [CASE]
e2e_run_cases() {
  local player=$1
  if (($# > 1)); then
    [[ " ${cases[*]} " == *" $2 "* ]] || e2e_fail "no case '$2'; cases: ${cases[*]}"
    if declare -F e2e_case_setup >/dev/null; then e2e_case_setup "$player" "$2"; fi
    run_case "$2"
    exit 0
  fi
  local failed=0 name start
  for name in "${cases[@]}"; do
    start=${EPOCHREALTIME/./}
    if "$0" "$player" "$name"; then
      echo "ok - $name ($(((${EPOCHREALTIME/./} - start) / 1000)) ms)"
    else
      echo "not ok - $name"
      failed=1
    fi
  done
  exit "$failed"
}
