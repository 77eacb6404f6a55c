#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The window's chrome, driven as a user does: both popup menus, by the mouse
# and by the keys, and what their entries do, always on top, the minimise
# glyph, folding the list, and the about sequence, during which the clock in
# the title goes on.
# Usage: chrome_test.sh PLAYER [CASE]
set -euo pipefail
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/desktop_helpers.sh"
player=$(readlink -f "${1:?usage: chrome_test.sh PLAYER [CASE]}")

# Window-relative points, clear of neighbouring controls: the list spans
# -1..295 x 136..304; below it, 305..318, is bare window. The buttons sit at
# y 82..118: 打开 10..29, 停止 72..91, 下首 114..133, 关闭 155..174. The
# minimise glyph is 280..287 x 1..7.

# A right click on the list opens the short list menu; one on the bare window
# opens the long main menu. Each is a popup at the pointer.
menus() {
  dt_shot before
  dt_open_menu 150 200
  dt_shot list_menu
  local list_height
  list_height=$(dt_field Height)
  at_pointer 200 250 || e2e_fail "list menu not at the pointer (200, 250): $DT_INFO"
  ((list_height >= 60 && list_height <= 200)) || e2e_fail "list menu $list_height high for five entries"
  dt_choose Escape

  dt_open_menu 150 312
  dt_shot main_menu
  at_pointer 200 362 || e2e_fail "main menu not at the pointer (200, 362): $DT_INFO"
  (($(dt_field Height) >= 2 * list_height)) ||
    e2e_fail "main menu $(dt_field Height) high, list menu $list_height: not the long main menu"
  dt_choose Escape
  e2e_running "$E2E_PLAYER_PID" || e2e_fail "player ended"
}

# The menu key and Shift+F10 open the menu a right press would open on the
# control that has the keyboard, just below it, and the keys choose from it:
# Escape closes it and leaves the keyboard where it was, 关于 reaches the
# about window, 清    空 empties the list. No pointer moves meanwhile.
menu_keys() {
  local key
  for key in Menu shift+F10; do
    # 打开 has the keyboard: the main menu hangs below it (the button is
    # 10..29 x 82..119 in the window).
    open_by_key "$key" "打开"
    below_window 10 120 || e2e_fail "$key: the main menu is not below 打开: $DT_INFO"
    (($(dt_field Height) >= 300)) || e2e_fail "$key: a menu $(dt_field Height) high on 打开, not the main menu"
    dt_choose Escape
    # Back on 打开, Enter opens the add-files window, and Enter there adds
    # the folder's a.mp3 and b.mp3.
    x xdotool key Return
    DT_FOUND=''
    e2e_until "$E2E_WAIT" dt_other_window dt_named 打开音频文件 || e2e_fail "$key: Escape left the keyboard off 打开"
    x xdotool key Return
    e2e_until "$E2E_WAIT" dt_window_gone "$DT_FOUND" || e2e_fail "$key: the add-files window stayed after Enter"

    open_by_key "$key" "打开"
    dt_choose a
    DT_FOUND=''
    e2e_until "$E2E_WAIT" dt_other_window sized 295x285 || e2e_fail "$key: no about window after 关于 from the keys"
    local window=$DT_FOUND
    x xdotool key Escape
    e2e_until "$E2E_WAIT" dt_window_gone "$window" || e2e_fail "$key: the about window stayed after Escape"
    e2e_until "$E2E_WAIT" dt_other_window dt_named 'RuvoMP3播放器 Ver 0.80' || e2e_fail "$key: no about box"
    x xdotool key Return
    e2e_until "$E2E_WAIT" dt_window_gone "$DT_FOUND" || e2e_fail "$key: the about box stayed after Enter"

    # Back from 打开 to the list, with no item current: its menu hangs
    # below the first row (the list's top is 136 in the window).
    x xdotool key shift+Tab
    open_by_key "$key" "the list"
    below_window 0 || e2e_fail "$key: the list menu is not at the list's left: $DT_INFO"
    local top=$(($(dt_field 'Absolute upper-left Y') - $(dt_field_of "$E2E_WINDOW" 'Absolute upper-left Y')))
    ((top > 140 && top < 180)) || e2e_fail "$key: the list menu is at $top in the window, not below the first row"
    (($(dt_field Height) < 200)) || e2e_fail "$key: a menu $(dt_field Height) high on the list, not the list menu"
    dt_choose Escape
    # Back on the list, Down makes the first item current and Enter plays it.
    x xdotool key Down Return
    e2e_until "$E2E_WAIT" playing_track "'a'" || e2e_fail "$key: Escape left the keyboard off the list"

    open_by_key "$key" "the list"
    dt_choose Down Down Down Down Return
    dt_bus_call org.mpris.MediaPlayer2.Player.Next >/dev/null
    e2e_until "$E2E_WAIT" stopped || e2e_fail "$key: 下一首 after 清    空 still plays: $(dt_player_property Metadata)"
    # From the list, Tab comes round to 打开 again.
    x xdotool key Tab
  done
  e2e_running "$E2E_PLAYER_PID" || e2e_fail "player ended"
}

open_by_key() {
  x xdotool key "$1"
  e2e_until "$E2E_WAIT" dt_find_popup || e2e_fail "no menu after $1 on $2"
}

# The shown menu's corner lies at (x, y) of the main window; without y, only
# its left edge is checked.
below_window() {
  (($(dt_field 'Absolute upper-left X') == $(dt_field_of "$E2E_WINDOW" 'Absolute upper-left X') + $1)) || return 1
  (($# < 2)) || (($(dt_field 'Absolute upper-left Y') == $(dt_field_of "$E2E_WINDOW" 'Absolute upper-left Y') + $2))
}

dt_field_of() {
  local info
  info=$(x xwininfo -id "$1")
  sed -n "s/^ *$2: *//p" <<<"$info"
}

# The menu hangs from the pointer, or stands on it where the screen ends below.
at_pointer() {
  local top
  top=$(dt_field 'Absolute upper-left Y')
  (($(dt_field 'Absolute upper-left X') == $1)) && ((top == $2 || top + $(dt_field Height) == $2))
}

# "清    空" empties the list. Seen through the next-track button: on a list
# with items it plays one, on an empty list it stops. The files are long
# enough that nothing advances on its own meanwhile.
clear_list() {
  dt_fill_list
  dt_click "$E2E_WINDOW" 124 100
  e2e_until "$E2E_WAIT" playing_track "'a'" || e2e_fail "下首 after adding a.mp3 and b.mp3 did not play a"
  dt_open_menu 150 200
  dt_choose Down Down Down Down Down Return
  dt_click "$E2E_WINDOW" 124 100
  e2e_until "$E2E_WAIT" stopped || e2e_fail "下首 after 清    空 still plays: $(dt_player_property Metadata)"
}

playing_track() {
  [[ $(dt_player_property PlaybackStatus) == "'Playing'" ]] &&
    [[ $(dt_metadata_entry "$(dt_player_property Metadata)" xesam:title) == "$1" ]]
}

stopped() { [[ $(dt_player_property PlaybackStatus) == "'Stopped'" ]]; }

# "总在最上面" asks the window manager to keep the window above others.
# Qt makes a new X window for the changed flag, which must come back where
# and as large as the old one was.
always_on_top() {
  local old=$E2E_WINDOW
  dt_open_menu 150 312
  dt_choose Down Down Down Return
  e2e_until "$E2E_WAIT" above ||
    e2e_fail "no _NET_WM_STATE_ABOVE on the window: $(x xprop -id "$E2E_WINDOW" _NET_WM_STATE 2>&1)"
  geometry_is 295x319+50+50 && [[ $(dt_field 'Map State') == IsViewable ]] ||
    e2e_fail "window not shown as before (old id $old): $DT_INFO"
}

# The window may have been made anew; it is the player's only visible one
# once the menu is gone.
above() {
  e2e_player_window || return $?
  x xprop -id "$E2E_WINDOW" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_ABOVE
}

# The glyph acts on release: held down it leaves the window as it is.
minimise() {
  dt_point "$E2E_WINDOW" 284 4
  x xdotool mousedown 1
  sleep 0.3
  wm_state Normal || e2e_fail "the window changed state while the button was held: $(x xprop -id "$E2E_WINDOW" WM_STATE)"
  x xdotool mouseup 1
  e2e_until "$E2E_WAIT" iconic ||
    e2e_fail "not iconified: $(x xprop -id "$E2E_WINDOW" WM_STATE _NET_WM_STATE 2>&1)"
  e2e_running "$E2E_PLAYER_PID" || e2e_fail "player ended"
}

wm_state() { x xprop -id "$E2E_WINDOW" WM_STATE | grep -q "window state: $1"; }

iconic() {
  wm_state Iconic && x xprop -id "$E2E_WINDOW" _NET_WM_STATE | grep -q _NET_WM_STATE_HIDDEN
}

# "关闭" folds the list away, leaving the window 105 high, and opens it again
# to 295 high; the width and the place stay.
fold() {
  local height
  for height in 105 295; do
    dt_click "$E2E_WINDOW" 165 100
    e2e_until "$E2E_WAIT" geometry_is "295x$height+50+50" ||
      e2e_fail "after 关闭 expected 295x$height at (50, 50): $DT_INFO"
  done
}

geometry_is() {
  dt_info "$E2E_WINDOW"
  [[ "$(dt_field Width)x$(dt_field Height)+$(dt_field 'Absolute upper-left X')+$(dt_field 'Absolute upper-left Y')" == "$1" ]]
}

# 关于 shows the about window, then, once its 确定 is pressed, the about box;
# both are modal, yet the clock in the main window's title goes on ticking.
about() {
  title_is_now
  dt_open_menu 150 312
  dt_choose a
  DT_FOUND=''
  e2e_until "$E2E_WAIT" dt_other_window sized 295x285 || e2e_fail "no 295x285 about window after 关于"
  local window=$DT_FOUND
  dt_shot about_window
  local name
  name=$(dt_title "$window")
  [[ -z $name ]] || e2e_fail "the window manager names the about window '$name'; its title is empty"
  title_ticks "the about window"

  dt_click "$window" 144 228
  e2e_until "$E2E_WAIT" dt_window_gone "$window" || e2e_fail "the about window stayed after 确定"
  e2e_until "$E2E_WAIT" dt_other_window dt_named 'RuvoMP3播放器 Ver 0.80' || e2e_fail "no about box after 确定"
  local box=$DT_FOUND
  dt_shot about_box
  title_ticks "the about box"

  x xdotool key Return
  e2e_until "$E2E_WAIT" dt_window_gone "$box" || e2e_fail "the about box stayed after Return"
  e2e_running "$E2E_PLAYER_PID" || e2e_fail "player ended after the about box"
}

sized() {
  dt_info "$2" && [[ "$(dt_field Width)x$(dt_field Height)" == "$1" ]]
}

readonly TITLE_FORMAT='^RuvoMP3-\[([0-9]{1,2}):([0-9]{1,2}):([0-9]{1,2})\]$'

# The title shows the local time of day, unpadded.
title_is_now() {
  e2e_until "$E2E_WAIT" title_matches || e2e_fail "title '$(dt_title "$E2E_WINDOW")' is not RuvoMP3-[h:m:s]"
  local title h m s now shown
  title=$(dt_title "$E2E_WINDOW")
  [[ $title =~ $TITLE_FORMAT ]]
  shown=$((BASH_REMATCH[1] * 3600 + BASH_REMATCH[2] * 60 + BASH_REMATCH[3]))
  read -r h m s < <(date '+%-H %-M %-S')
  now=$((h * 3600 + m * 60 + s))
  (((now - shown + 86400) % 86400 <= 5)) || e2e_fail "title '$title' is not the time now ($(date +%T))"
}

title_matches() { [[ $(dt_title "$E2E_WINDOW") =~ $TITLE_FORMAT ]]; }

title_ticks() {
  TITLE_BEFORE=$(dt_title "$E2E_WINDOW")
  e2e_until "$E2E_WAIT" title_changed || e2e_fail "title stuck at '$TITLE_BEFORE' while $1 was open"
}

title_changed() {
  local now
  now=$(dt_title "$E2E_WINDOW")
  [[ $now != "$TITLE_BEFORE" && $now =~ $TITLE_FORMAT ]]
}

cases=(menus menu_keys clear_list always_on_top minimise fold about)

# One case, on a server and a session bus of its own. The player starts in a
# folder of two MP3s; only their names and sizes matter here.
run_case() {
  e2e_start_display
  dt_keep_shots_on_failure
  mkdir "$E2E_TMP/music"
  truncate -s 5000000 "$E2E_TMP/music/a.mp3" "$E2E_TMP/music/b.mp3"
  cd "$E2E_TMP/music"
  e2e_start_player "$player"
  dt_wait_bus
  "$1"
}

e2e_case_setup() { dt_private_bus "$@"; }

e2e_run_cases "$player" "${@:2}"
