# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Sourced after harness.sh by the scripts that drive the player's menus,
# dialogs and media controls: finding the player's other windows, reading
# their state, screenshots kept when a case fails, and the player's
# MPRIS object on the session bus.

readonly DT_BUS_NAME=org.mpris.MediaPlayer2.ruvomp3
readonly DT_OBJECT=/org/mpris/MediaPlayer2

# Runs the rest of the script on a private session bus of its own, so that
# the player never reaches the desktop of whoever runs the tests and parallel
# runs never share one name. Call first, with the script's arguments.
dt_private_bus() {
  [[ -n ${DT_ON_PRIVATE_BUS:-} ]] && return 0
  export DT_ON_PRIVATE_BUS=1
  exec timeout -k 5 900 dbus-run-session -- "$0" "$@"
}

# Screenshots go to $E2E_TMP/shots; a failing case keeps them, with one of
# the screen as it was at the failure, outside the folder the harness removes.
dt_keep_shots_on_failure() {
  trap 'dt_on_exit $?' EXIT
}

dt_on_exit() {
  if (($1 != 0)) && [[ -n ${E2E_TMP:-} ]] && e2e_running "${E2E_X_PID:-0}"; then
    dt_shot failure || true
    local kept
    kept=$(mktemp -d "${TMPDIR:-/tmp}/ruvomp3-e2e-shots.XXXXXX")
    cp "$E2E_TMP"/shots/*.png "$kept"/ 2>/dev/null || true
    # Every log, the player's and the servers', and what was recorded.
    cp "$E2E_TMP"/*.log "$E2E_TMP"/*.raw "$kept"/ 2>/dev/null || true
    echo "screenshots, logs and recordings kept in $kept" >&2
  fi
  e2e_cleanup
}

dt_shot() {
  mkdir -p "$E2E_TMP/shots"
  x import -window root "$E2E_TMP/shots/$1.png"
}

# Moves the pointer to (x, y) inside window $1. xdotool's --sync waits for
# the pointer to move, which it never does when it is already there.
dt_point() {
  local info left top
  info=$(x xwininfo -id "$1")
  left=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
  top=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
  local at
  at=$(x xdotool getmouselocation)
  [[ $at == "x:$((left + $2)) y:$((top + $3)) "* ]] && return 0
  x xdotool mousemove --sync --window "$1" "$2" "$3"
}

# Clicks button $4 (left unless given) at (x, y) inside window $1.
dt_click() {
  dt_point "$1" "$2" "$3"
  x xdotool click "${4:-1}"
}

# Sets DT_INFO to what xwininfo says of window $1; dt_field reads one line of it.
dt_info() { DT_INFO=$(x xwininfo -id "$1" 2>/dev/null); }
dt_field() { sed -n "s/^ *$1: *//p" <<<"$DT_INFO"; }

dt_visible_windows() {
  x xdotool search --onlyvisible --classname '^ruvomp3$' 2>/dev/null || true
}

# The player's popup menu: a mapped override-redirect window of its own.
# Leaves DT_INFO describing it.
dt_find_popup() {
  e2e_running "$E2E_PLAYER_PID" || return 2
  local w
  for w in $(dt_visible_windows); do
    [[ $w == "$E2E_WINDOW" ]] && continue
    dt_info "$w" || continue
    [[ $(dt_field 'Override Redirect State') == yes ]] && return 0
  done
  return 1
}

dt_no_popup() { ! dt_find_popup; }

# Opens a menu with a right click at (x, y) in the main window and waits for
# it; sets DT_INFO to it.
dt_open_menu() {
  dt_click "$E2E_WINDOW" "$1" "$2" 3
  e2e_until "$E2E_WAIT" dt_find_popup || e2e_fail "no menu after a right click at ($1, $2)"
}

# Picks a menu entry with the keys given and waits for the menu to close.
dt_choose() {
  x xdotool key "$@"
  e2e_until "$E2E_WAIT" dt_no_popup || e2e_fail "the menu stayed open after the keys $*"
}

# Sets DT_FOUND to the first visible window of the player other than the main
# one for which "$@" (given the window id last) succeeds.
dt_other_window() {
  e2e_running "$E2E_PLAYER_PID" || return 2
  local w
  for w in $(dt_visible_windows); do
    [[ $w == "$E2E_WINDOW" ]] && continue
    "$@" "$w" || continue
    DT_FOUND=$w
    return 0
  done
  return 1
}

dt_named() {
  local name
  name=$(x xprop -id "$2" -notype _NET_WM_NAME 2>/dev/null) || return 1
  [[ $name == "_NET_WM_NAME = \"$1\"" ]]
}

# The name the window manager shows for window $1; empty when it is empty.
dt_title() {
  local name
  name=$(x xprop -id "$1" -notype _NET_WM_NAME 2>/dev/null) || return 1
  name=${name#_NET_WM_NAME = }
  name=${name#\"}
  echo "${name%\"}"
}

# Adds every MP3 of the player's working folder through the add-files window,
# which opens on that folder with *.mp3 chosen.
dt_fill_list() {
  dt_click "$E2E_WINDOW" 20 100
  DT_FOUND=''
  e2e_until "$E2E_WAIT" dt_other_window dt_named 打开音频文件 || e2e_fail "no add-files window after 打开"
  local dialog=$DT_FOUND
  dt_click "$dialog" 380 297
  e2e_until "$E2E_WAIT" dt_window_gone "$dialog" || e2e_fail "the add-files window stayed open after 确定"
}

dt_window_gone() {
  dt_info "$1" || return 0
  [[ $(dt_field 'Map State') != IsViewable ]]
}

dt_bus_call() {
  x gdbus call --session --dest "$DT_BUS_NAME" --object-path "$DT_OBJECT" --method "$@"
}

dt_bus_ready() {
  e2e_running "$E2E_PLAYER_PID" || return 2
  [[ $(x gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner "$DT_BUS_NAME" 2>/dev/null) == '(true,)' ]]
}

dt_wait_bus() {
  e2e_until "$E2E_WAIT" dt_bus_ready || e2e_fail "the player never took $DT_BUS_NAME on the session bus"
}

# One property of the player interface, as gdbus prints it inside <...>.
dt_player_property() {
  local reply
  reply=$(dt_bus_call org.freedesktop.DBus.Properties.Get org.mpris.MediaPlayer2.Player "$1")
  reply=${reply#(<}
  echo "${reply%>,)}"
}

# One entry of a Metadata value as printed by gdbus, e.g. 'b' or int64 62000000;
# empty when the entry is absent.
dt_metadata_entry() {
  sed -n "s/.*'$2': <\([^>]*\)>.*/\1/p" <<<"$1"
}
