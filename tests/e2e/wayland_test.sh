#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The player on a Wayland desktop (weston), read from the protocol log of the
# player's own connection. It shows its window named by the desktop entry's
# id, by which the desktop finds its launcher and icon, with an empty title
# until the clock's first tick, as on X11, never with one that Qt made up.
# The keys open both menus and choose from them: weston runs as a window of
# a private X server there, which hands it the keys that xdotool types.
# Usage: wayland_test.sh PLAYER [CASE]
set -euo pipefail
here=$(dirname "$0")
source "$here/harness.sh"
source "$here/playlist_helpers.sh"
player=$(realpath "${1:?usage: wayland_test.sh PLAYER [CASE]}")

readonly WL_SOCKET=wayland-e2e
# The name Qt gives a window whose title is empty: the program's.
readonly WL_MADE_UP_TITLE=ruvomp3
WL_PID=''

command -v weston >/dev/null || e2e_fail "weston is not installed (scripts/deps installs it)"

wl_cleanup() {
  local pid=${E2E_PLAYER_PID:-}
  [[ -n $pid ]] && e2e_stop "$pid"
  E2E_PLAYER_PID=''
  [[ -n $WL_PID ]] && e2e_stop "$WL_PID"
  WL_PID=''
  pl_cleanup
}

# Starts weston with the given backend and waits for its socket.
wl_start_compositor() {
  timeout -k 5 "$E2E_PLAYER_LIFETIME" weston --backend="$1" --socket="$WL_SOCKET" --idle-time=0 "${@:2}" \
    >"$E2E_TMP/weston.log" 2>&1 &
  WL_PID=$!
  e2e_until "$E2E_WAIT" test -S "$XDG_RUNTIME_DIR/$WL_SOCKET" ||
    e2e_fail "weston made no socket: $(cat "$E2E_TMP/weston.log")"
}

# Starts the player on weston, logging its side of the protocol, and waits
# until its window is drawn.
wl_start_player() {
  WAYLAND_DISPLAY=$WL_SOCKET QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=1 SDL_AUDIODRIVER=dummy \
    timeout -k 5 "$E2E_PLAYER_LIFETIME" "$player" >"$E2E_TMP/player.log" 2>&1 &
  E2E_PLAYER_PID=$!
  e2e_until "$E2E_WAIT" wl_logged 'wl_surface@[0-9]+\.attach\(wl_buffer@' ||
    e2e_fail "no window drawn on Wayland: $(grep -v -- '->\|wl_\|xdg_' "$E2E_TMP/player.log" | tail -20)"
}

wl_logged() {
  e2e_running "$E2E_PLAYER_PID" || return 2
  grep -qE "$1" "$E2E_TMP/player.log"
}

# The titles the player gave the toplevel window $1 (its object id), oldest
# first, one a line; for the first window, whose id is never used again.
wl_titles() {
  sed -n "s/.*xdg_toplevel@$1\.set_title(\"\(.*\)\")\$/\1/p" "$E2E_TMP/player.log"
}

# The player's windows as its protocol log leaves them, read in order since
# the ids of objects gone are used again: a line for each toplevel window
# still shown,
#   window NUMBER TITLES NONEMPTY TITLE
# numbered from 1 in the order made, with the count of titles it was given,
# how many of them were not empty, and the last; then "keyboard NUMBER" for
# the window that has the keyboard (0: none), and "popups" with the count of
# menus up. A window has the keyboard once it has acknowledged a configure
# sent after the keyboard entered it and Qt's round trips to the compositor
# have all come back, the last of which makes the window active for Qt:
# keys typed before that reach a window with no control to take them.
wl_state() {
  sed -nE \
    -e 's/.*get_xdg_surface\(new id xdg_surface@([0-9]+), wl_surface@([0-9]+)\).*/surface \1 \2/p' \
    -e 's/.*xdg_surface@([0-9]+)\.get_toplevel\(new id xdg_toplevel@([0-9]+)\).*/toplevel \2 \1/p' \
    -e 's/.*xdg_toplevel@([0-9]+)\.set_title\("(.*)"\)$/title \1 \2/p' \
    -e 's/.*xdg_toplevel@([0-9]+)\.destroy\(\).*/gone \1/p' \
    -e 's/.*get_popup\(new id xdg_popup@([0-9]+).*/popup \1/p' \
    -e 's/.*xdg_popup@([0-9]+)\.destroy\(\).*/popdown \1/p' \
    -e 's/^\[[0-9. ]*\] xdg_surface@([0-9]+)\.configure\(([0-9]+)\)$/configure \1 \2/p' \
    -e 's/.*-> xdg_surface@([0-9]+)\.ack_configure\(([0-9]+)\).*/ack \1 \2/p' \
    -e 's/.*-> wl_display@1\.sync\(new id wl_callback@([0-9]+)\).*/sync \1/p' \
    -e 's/^\[[0-9. ]*\] wl_callback@([0-9]+)\.done\(.*/done \1/p' \
    -e 's/.*wl_keyboard@[0-9]+\.enter\([0-9]+, wl_surface@([0-9]+),.*/keyboard \1/p' \
    -e 's/.*wl_keyboard@[0-9]+\.leave\(.*/keyboard 0/p' \
    "$E2E_TMP/player.log" | awk '
      $1 == "surface" { surface_of[$2] = $3 }
      $1 == "toplevel" { n++; window[$2] = n; surface[n] = surface_of[$3]; xdg[n] = $3; shown[n] = 1 }
      $1 == "title" { w = window[$2]; titles[w]++; t = substr($0, length($1 $2) + 3); last[w] = t; if (t != "") nonempty[w]++ }
      $1 == "gone" { shown[window[$2]] = 0 }
      $1 == "popup" { popups++ }
      $1 == "popdown" { popups-- }
      $1 == "keyboard" { keyboard = $2; asked = 0; ready = 0 }
      $1 == "configure" && keyboard != 0 && surface_of[$2] == keyboard { asked = $3 }
      $1 == "ack" && asked && $3 >= asked && surface_of[$2] == keyboard { ready = 1 }
      $1 == "sync" { syncing[$2] = 1; syncs++ }
      $1 == "done" && ($2 in syncing) { delete syncing[$2]; syncs-- }
      END {
        on = 0
        for (w = 1; w <= n; w++) {
          if (!shown[w]) continue
          printf "window %d %d %d %s\n", w, titles[w], nonempty[w], last[w]
          if (ready && syncs == 0 && surface[w] == keyboard) on = w
        }
        printf "keyboard %d\npopups %d\n", on, popups
      }'
}

# Sets WL_FOUND to the number of the newest window shown, other than the
# main one, with the keyboard, whose titles pass "$@" (given the count of
# titles, of those not empty, and the last title).
wl_active_window() {
  e2e_running "$E2E_PLAYER_PID" || return 2
  local state keyboard line
  state=$(wl_state)
  keyboard=$(sed -n 's/^keyboard //p' <<<"$state")
  line=$(grep "^window $keyboard " <<<"$state") || return 1
  local _ number titles nonempty title
  read -r _ number titles nonempty title <<<"$line"
  ((number > 1)) && "$@" "$titles" "$nonempty" "$title" || return 1
  WL_FOUND=$number
}

titled() { (($2 > 0)) && [[ $4 == "$1" ]]; }
# Given only empty titles, as the about window is.
untitled() { (($1 > 0 && $2 == 0)); }

# Whether window $1 (0: none) is gone and the main window has the keyboard
# again.
wl_back_to_main() {
  e2e_running "$E2E_PLAYER_PID" || return 2
  local state
  state=$(wl_state)
  ! grep -q "^window $1 " <<<"$state" && grep -qx 'keyboard 1' <<<"$state"
}

wl_popup_up() {
  e2e_running "$E2E_PLAYER_PID" || return 2
  wl_state | grep -qx 'popups 1'
}
wl_no_popup() { wl_state | grep -qx 'popups 0'; }

# The ids of the toplevel windows the player made, oldest first.
wl_toplevels() {
  sed -n 's/.*get_toplevel(new id xdg_toplevel@\([0-9]*\)).*/\1/p' "$E2E_TMP/player.log"
}

readonly WL_CLOCK='^RuvoMP3-\[[0-9]{1,2}:[0-9]{1,2}:[0-9]{1,2}\]$'

# On a screenless weston: the window is named by the desktop entry's id, and
# its title stays empty until the clock's first tick shows the time.
window() {
  E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/player-e2e.XXXXXX")
  trap wl_cleanup EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  export HOME=$E2E_TMP/home XDG_CONFIG_HOME=$E2E_TMP/config XDG_RUNTIME_DIR=$E2E_TMP/runtime
  mkdir -p "$HOME" "$XDG_CONFIG_HOME"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  unset DISPLAY
  export DBUS_SESSION_BUS_ADDRESS=disabled:
  wl_start_compositor headless-backend.so
  wl_start_player

  local entry_id app_ids
  entry_id=$(basename "$here/../../packaging/"*.desktop .desktop)
  app_ids=$(sed -n 's/.*xdg_toplevel@[0-9]*\.set_app_id("\([^"]*\)").*/\1/p' "$E2E_TMP/player.log" | sort -u)
  [[ $app_ids == "$entry_id" ]] || e2e_fail "the window's app_id is '$app_ids', the desktop entry's id '$entry_id'"

  local main
  main=$(wl_toplevels | head -n 1)
  e2e_until "$E2E_WAIT" wl_logged "xdg_toplevel@$main\.set_title\(\"RuvoMP3-\[" || e2e_fail "the title never showed the clock"
  # The window goes out with an empty title, which stays until the time
  # replaces it; from then on every title is a time.
  local titles=() i=0
  mapfile -t titles < <(wl_titles "$main")
  while ((i < ${#titles[@]})) && [[ -z ${titles[i]} ]]; do ((++i)); done
  ((i > 0)) && [[ ${titles[i]} =~ $WL_CLOCK ]] ||
    e2e_fail "titles of the window, oldest first: $(printf '"%s" ' "${titles[@]}")"
  for ((; i < ${#titles[@]}; ++i)); do
    [[ ${titles[i]} =~ $WL_CLOCK ]] || e2e_fail "a title after the clock's first tick: '${titles[i]}'"
  done
  e2e_running "$E2E_PLAYER_PID" || e2e_fail "the player ended on its own"
  echo "ok - on Wayland the window is drawn, with the app_id $entry_id, untitled until the clock ticks"
}

# Both menus from both keys, as on X11: 关于 from the main menu reaches the
# about window, whose title is empty too; 清    空 from the list's menu
# empties the list (seen over MPRIS: the next track is then none).
keys() {
  e2e_start_display
  pl_start_bus
  trap wl_cleanup EXIT
  pl_watch_player
  wl_start_compositor x11-backend.so --width=700 --height=550
  mkdir "$E2E_TMP/music"
  truncate -s 5000000 "$E2E_TMP/music/a.mp3" "$E2E_TMP/music/b.mp3"
  cd "$E2E_TMP/music"
  wl_start_player
  e2e_until "$E2E_WAIT" wl_back_to_main 0 || e2e_fail "the player's window never got the keyboard"
  local key
  for key in Menu shift+F10; do
    # 打开 has the keyboard: Enter opens the add-files window and Enter
    # there adds the folder's two files.
    x xdotool key Return
    e2e_until "$E2E_WAIT" wl_active_window titled 打开音频文件 || e2e_fail "$key: no add-files window after Enter on 打开"
    x xdotool key Return
    e2e_until "$E2E_WAIT" wl_back_to_main "$WL_FOUND" || e2e_fail "$key: the add-files window stayed after Enter"

    wl_open_menu "$key" 打开
    x xdotool key a
    e2e_until "$E2E_WAIT" wl_active_window untitled || e2e_fail "$key: no untitled about window after 关于: $(wl_state)"
    x xdotool key Escape
    e2e_until "$E2E_WAIT" wl_active_window titled 'RuvoMP3播放器 Ver 0.80' ||
      e2e_fail "$key: no about box after Escape in the about window: $(wl_state)"
    x xdotool key Return
    e2e_until "$E2E_WAIT" wl_back_to_main "$WL_FOUND" || e2e_fail "$key: the about box stayed after Enter"

    # Back from 打开 to the list: Down makes its first item current and
    # Enter plays it; its menu's 清    空 then leaves no next track.
    x xdotool key shift+Tab Down Return
    e2e_until "$E2E_WAIT" wl_playing "'Playing'" || e2e_fail "$key: Down and Enter on the list played nothing"
    wl_open_menu "$key" "the list"
    x xdotool key Down Down Down Down Return
    e2e_until "$E2E_WAIT" wl_no_popup || e2e_fail "$key: the list menu stayed after Enter"
    wl_next
    e2e_until "$E2E_WAIT" wl_playing "'Stopped'" || e2e_fail "$key: 下一首 after 清    空 still plays"
    # The keyboard goes back from the menu to the window, and Tab from the
    # list round to 打开.
    e2e_until "$E2E_WAIT" wl_back_to_main 0 || e2e_fail "$key: the window did not get the keyboard back from the menu"
    x xdotool key Tab
  done
  grep -qF "set_title(\"$WL_MADE_UP_TITLE\")" "$E2E_TMP/player.log" &&
    e2e_fail "a window was titled '$WL_MADE_UP_TITLE' by Qt: $(grep -F "set_title(\"$WL_MADE_UP_TITLE\")" "$E2E_TMP/player.log")"
  e2e_running "$E2E_PLAYER_PID" || e2e_fail "the player ended on its own"
  echo "ok - on Wayland the menu key and Shift+F10 open both menus; 关于 and 清    空 chosen from the keys"
}

# The key is held until the menu is up, as a finger holds it: the menu
# takes the keyboard with the key's press, and weston refuses a menu that
# asks for it after a later key event, which xdotool's at once released key
# would be on a busy machine.
wl_open_menu() {
  x xdotool keydown "$1"
  e2e_until "$E2E_WAIT" wl_popup_up || e2e_fail "no menu after $1 on $2"
  x xdotool keyup "$1"
}

wl_playing() { [[ $(pl_property PlaybackStatus) == "(<$1>,)" ]]; }

wl_next() {
  x gdbus call --session --dest "$PL_BUS_NAME" --object-path "$PL_OBJECT" \
    --method org.mpris.MediaPlayer2.Player.Next >/dev/null
}

cases=(window keys)
run_case() { "$1"; }

e2e_run_cases "$player" "${@:2}"
