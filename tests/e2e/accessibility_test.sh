#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The windows as a screen reader reads them over AT-SPI, on an accessibility
# bus of the test's own: the main window named after the program (not after
# its ticking title), labels as labels with their texts, links as links,
# buttons by their hints, no control by the name it has in the design, and
# nothing that only decorates the skin (panels, shapes, pictures, the bars of
# height 0, the hidden track bar) among what shows. Then the same for the
# about window, named though its title is empty; the help box, named by its
# title; and the add-files window, whose boxes are named by their labels and
# tied to them. The later windows are opened from the keyboard.
# Usage: accessibility_test.sh PLAYER
set -euo pipefail
here=$(dirname "$0")
source "$here/harness.sh"
source "$here/playlist_helpers.sh"
player=$(realpath "${1:?usage: accessibility_test.sh PLAYER}")
# Debian's own interpreter, which has the AT-SPI bindings, whatever else is on PATH.
readonly PYTHON=/usr/bin/python3
A11Y_PID=''

a11y_cleanup() {
  local pid=${E2E_PLAYER_PID:-}
  [[ -n $pid ]] && e2e_stop "$pid"
  E2E_PLAYER_PID=''
  [[ -n $A11Y_PID ]] && e2e_stop "$A11Y_PID"
  A11Y_PID=''
  pl_cleanup
}

# The accessibility bus launcher on the private session bus; it starts the
# accessibility bus, where the registry is started on demand.
a11y_start_bus() {
  trap a11y_cleanup EXIT
  /usr/libexec/at-spi-bus-launcher --launch-immediately >"$E2E_TMP/at-spi.log" 2>&1 &
  A11Y_PID=$!
  e2e_until "$E2E_WAIT" a11y_bus_up || e2e_fail "no accessibility bus: $(cat "$E2E_TMP/at-spi.log")"
}

a11y_bus_up() {
  e2e_running "$A11Y_PID" || return 2
  x gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus --method org.a11y.Bus.GetAddress \
    >/dev/null 2>&1
}

failures=()
check() {
  local what=$1
  shift
  "$@" || failures+=("$what")
}
has_line() { grep -qxF -- "$1" <<<"$tree"; }
lacks() { ! grep -qE -- "$1" <<<"$tree"; }

# Every name a control or window has in the designs: none may reach a reader.
readonly DESIGN_NAME='\| (主窗口|关于窗口|打开音频文件窗口|提示标签|[A-Za-z0-9]*按钮[0-9]*|(标签|画板|外形框|超级链接框|列表框|滑块条|图片框)[0-9]+) \|'

# What every window's tree must not hold: design names, a window's frame
# inside a window (as labels used to be read), a panel, a picture or the
# track bar, a showing label with nothing to say, anything showing without
# an area, and a parent link that leads elsewhere than the walk came from.
common_checks() {
  check "a control is read by its name in the design: $(grep -E "$DESIGN_NAME" <<<"$tree" | head -n 3)" \
    lacks "$DESIGN_NAME"
  check "a frame inside a window" lacks '^    +frame \|'
  check "a decoration in the tree: $(grep -E '^ +(panel|filler|image|slider|icon) \|' <<<"$tree" | head -n 3)" \
    lacks '^ +(panel|filler|image|slider|icon) \|'
  check "a showing label without text" lacks '^ +label \|  \| showing'
  check "something showing without an area: $(grep -E '\| showing \| ([0-9]+x0|0x[0-9]+)$' <<<"$tree" | head -n 3)" \
    lacks '\| showing \| ([0-9]+x0|0x[0-9]+)$'
  check "the tree's parent links: $(grep -E 'MISMATCH|TOO DEEP' <<<"$tree" | head -n 3)" lacks 'MISMATCH|TOO DEEP'
}

report() {
  ((${#failures[@]} == 0)) && return 0
  printf 'FAIL: %s\n' "${failures[@]}" >&2
  echo "--- the tree as read:" >&2
  echo "$tree" >&2
  e2e_player_log
  exit 1
}

# What shows of the player's windows, read afresh into $tree.
read_tree() {
  tree=$(x "$PYTHON" "$here/a11y_tree.py" "$pid" RuvoMP3播放器 $((E2E_WAIT - 5))) || return 1
}
window_shown() {
  e2e_running "$E2E_PLAYER_PID" || return 2
  read_tree && grep -qE -- "$1" <<<"$tree"
}
window_gone() {
  e2e_running "$E2E_PLAYER_PID" || return 2
  read_tree && ! grep -qE -- "$1" <<<"$tree"
}
# Showing boxes and buttons of $tree that a reader would meet without a name.
unnamed_boxes() {
  grep -E '^ +(combo box|tree|list|push button|check box|text) \|  \| showing' <<<"$tree" | head -n 3 || true
}
declare -A label_sizes=([请选择盘符]=81x19 [请选择文件类型]=98x19 [请选择目录]=81x19 [请选择文件]=81x19)

e2e_start_display
pl_start_bus
a11y_start_bus
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
e2e_start_player "$player"
pid=$(pgrep -P "$E2E_PLAYER_PID" | head -n 1)
[[ -n $pid ]] || e2e_fail "no player process under $E2E_PLAYER_PID"

# Read once the title shows the clock, a second after the start: the window
# must still be named after the program.
title_ticked() {
  e2e_running "$E2E_PLAYER_PID" || return 2
  [[ $(x xprop -id "$E2E_WINDOW" -notype _NET_WM_NAME) == *'RuvoMP3-['* ]]
}
e2e_until "$E2E_WAIT" title_ticked || e2e_fail "the title never showed the clock"
tree=$(x "$PYTHON" "$here/a11y_tree.py" "$pid" RuvoMP3播放器 $((E2E_WAIT - 5))) ||
  e2e_fail "could not read the player's accessibility tree: $tree"

check "the main window is no showing frame named RuvoMP3播放器" has_line '  frame | RuvoMP3播放器 | showing | 295x319'
for text in 'RuvoMP3播放器   Ver 0.80' ' 已播数据 | 总数据' 播放停止; do
  check "no showing label '$text'" grep -qE "^    label \| ${text//|/\\|} \| showing \|" <<<"$tree"
done
for hint in 打开MP3 打开MP3列表 播放MP3 停止播放 前一首 后一首 保存列表 关闭列表 退出; do
  check "no showing button '$hint'" has_line "    push button | $hint | showing | 20x38"
done
check "buttons other than the nine" test "$(grep -c '^ *push button |' <<<"$tree")" -eq 9
check "no link 'Ruvo软件官方站'" has_line '    link | Ruvo软件官方站 | showing | 88x17'
check "no link '给作者发邮件'" has_line '    link | 给作者发邮件 | showing | 88x15'
check "no list '播放列表'" grep -qE '^    list \| 播放列表 \| showing \|' <<<"$tree"
# The seven level bars are labels of height 0; the hidden hint is a label too.
check "the bars are not all in the tree as hidden labels" test "$(grep -c '^    label |  | hidden | 5x0$' <<<"$tree")" -eq 7
common_checks
report
echo "ok - the main window reads as labels, buttons by their hints, two links and the list"

# The about window, through the main menu's 关于[&A]: a right press on the
# window's bare skin, then its accelerator.
windows=$(x xdotool search --onlyvisible --classname '^ruvomp3$' | wc -l)
menu_shown() { (($(x xdotool search --onlyvisible --classname '^ruvomp3$' 2>/dev/null | wc -l) > windows)); }
x xdotool mousemove --window "$E2E_WINDOW" 250 15 mousedown 3 mouseup 3
e2e_until "$E2E_WAIT" menu_shown || e2e_fail "no menu after a right press on the window"
x xdotool key a
about_open() {
  e2e_running "$E2E_PLAYER_PID" || return 2
  tree=$(x "$PYTHON" "$here/a11y_tree.py" "$pid" RuvoMP3播放器 $((E2E_WAIT - 5))) || return 1
  grep -qF '  dialog |' <<<"$tree"
}
e2e_until "$E2E_WAIT" about_open || e2e_fail "no about window in the tree: $tree"
tree=$(sed -n '/^  dialog |/,/^  [^ ]/p' <<<"$tree")
check "the about window is not named 关于RuvoMP3播放器" grep -qE '^  dialog \| 关于RuvoMP3播放器 \| showing \|' <<<"$tree"
for text in RuvoMP3播放器 'Ver 0.80' 作者：Ruvo; do
  check "no showing label '$text' in the about window" grep -qE "^    label \| $text \| showing \|" <<<"$tree"
done
check "no link '关于作者' in the about window" has_line '    link | 关于作者 | showing | 80x16'
check "no button '确定' in the about window" has_line '    push button | 确定 | showing | 64x24'
common_checks
report
echo "ok - the about window reads as three labels, a link and 确定, without its picture"

# Escape closes the about window, Enter the about box after it; the
# keyboard is back on 打开, where it was at the start.
x xdotool key Escape
e2e_until "$E2E_WAIT" window_gone '^  dialog \| 关于' || e2e_fail "the about window stayed after Escape"
e2e_until "$E2E_WAIT" window_shown '^  [a-z ]+ \| RuvoMP3播放器 Ver 0.80 \|' || e2e_fail "no about box: $tree"
x xdotool key Return
e2e_until "$E2E_WAIT" window_gone '\| RuvoMP3播放器 Ver 0.80 \|' || e2e_fail "the about box stayed after Enter"

# The help box, through the menu key and 帮助[&H]'s letter.
x xdotool key Menu
e2e_until "$E2E_WAIT" menu_shown || e2e_fail "no menu after the menu key on 打开"
x xdotool key h
e2e_until "$E2E_WAIT" window_shown '^  alert \| 帮助 \| showing \|' || e2e_fail "no help box named 帮助 in the tree: $tree"
tree=$(sed -n '/^  alert | 帮助 |/,/^  [^ ]/p' <<<"$tree")
# The text runs over many lines: its label's line begins with the first and
# its state follows the last.
help_text_shown() {
  local pattern=$'\n    label [|] 打开：[^|]*移动窗口。 [|] showing [|]'
  [[ $tree =~ $pattern ]]
}
check "no showing label holding the help's text" help_text_shown
check "no button '确定' in the help box" grep -qE '^ +push button \| 确定 \| showing \|' <<<"$tree"
check "a box without a name in the help box: $(unnamed_boxes)" test -z "$(unnamed_boxes)"
report
x xdotool key Return
e2e_until "$E2E_WAIT" window_gone '^  alert \| 帮助 \|' || e2e_fail "the help box stayed after Enter"
echo "ok - the help box is named 帮助 and reads as its text and 确定"

# The add-files window, from Enter on 打开. Each box is named by its label
# and the label says which box it labels; the two choices also name the
# label that labels them. Qt's own folder tree and file list have no way to
# name their label, so they are found through it.
x xdotool key Return
e2e_until "$E2E_WAIT" window_shown '^  dialog \| 打开音频文件 \| showing \|' || e2e_fail "no add-files window in the tree: $tree"
tree=$(sed -n '/^  dialog | 打开音频文件 |/,/^  [^ ]/p' <<<"$tree")
for tie in 盘符:'combo box' 文件类型:'combo box' 目录:tree 文件:list; do
  what=请选择${tie%%:*} role=${tie#*:}
  check "no label '$what:' for the box '$what'" has_line "    label | $what: | showing | ${label_sizes[$what]} | label for $what"
  if [[ $role == 'combo box' ]]; then
    check "no choice '$what' labelled by '$what:'" has_line "    combo box | $what | showing | 208x20 | labelled by $what:"
  else
    check "no showing $role named '$what'" grep -qE "^    $role \| $what \| showing \| [0-9]+x[0-9]+\$" <<<"$tree"
  fi
done
check "no showing button '确定'" has_line '    push button | 确定 | showing | 72x24'
check "no showing button '取消'" has_line '    push button | 取消 | showing | 72x24'
check "a box without a name in the add-files window: $(unnamed_boxes)" test -z "$(unnamed_boxes)"
common_checks
report
x xdotool key Escape
e2e_until "$E2E_WAIT" window_gone '^  dialog \| 打开音频文件 \|' || e2e_fail "the add-files window stayed after Escape"
e2e_running "$E2E_PLAYER_PID" || e2e_fail "the player ended on its own"
echo "ok - the add-files window's boxes are named by their labels, each label tied to its box"
