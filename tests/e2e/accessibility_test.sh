#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The windows as a screen reader reads them over AT-SPI, on an accessibility
# bus of the test's own: the main window named after the program (not after
# its ticking title), labels as labels with their texts, links as links,
# buttons by their hints, no control by the name it has in the design, and
# nothing that only decorates the skin (panels, shapes, pictures, the bars of
# height 0, the hidden track bar) among what shows. Then the same for the
# about window.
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
for text in RuvoMP3播放器 'Ver 0.80' 作者：Ruvo; do
  check "no showing label '$text' in the about window" grep -qE "^    label \| $text \| showing \|" <<<"$tree"
done
check "no link '关于作者' in the about window" has_line '    link | 关于作者 | showing | 80x16'
check "no button '确定' in the about window" has_line '    push button | 确定 | showing | 64x24'
common_checks
report
echo "ok - the about window reads as three labels, a link and 确定, without its picture"
