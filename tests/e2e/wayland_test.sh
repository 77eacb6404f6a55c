#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The player on a Wayland desktop (a headless compositor): it shows its window
# and names it by the desktop entry's id, by which the desktop finds its
# launcher and icon. The protocol log of the player's own connection tells.
# Usage: wayland_test.sh PLAYER
set -euo pipefail
source "$(dirname "$0")/harness.sh"
player=${1:?usage: wayland_test.sh PLAYER}

command -v weston >/dev/null || e2e_fail "weston is not installed (scripts/deps installs it)"
E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/player-e2e.XXXXXX")
trap e2e_cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
export HOME=$E2E_TMP/home XDG_CONFIG_HOME=$E2E_TMP/config XDG_RUNTIME_DIR=$E2E_TMP/runtime
mkdir -p "$HOME" "$XDG_CONFIG_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset DISPLAY

socket=wayland-e2e
timeout -k 5 "$E2E_PLAYER_LIFETIME" weston --backend=headless-backend.so --socket="$socket" --idle-time=0 \
  >"$E2E_TMP/weston.log" 2>&1 &
E2E_X_PID=$!
e2e_until "$E2E_WAIT" test -S "$XDG_RUNTIME_DIR/$socket" ||
  e2e_fail "weston made no socket: $(cat "$E2E_TMP/weston.log")"

WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=1 SDL_AUDIODRIVER=dummy DBUS_SESSION_BUS_ADDRESS=disabled: \
  timeout -k 5 "$E2E_PLAYER_LIFETIME" "$player" >"$E2E_TMP/player.log" 2>&1 &
E2E_PLAYER_PID=$!

entry_id=$(basename "$(dirname "$0")/../../packaging/"*.desktop .desktop)
shown() { grep -qE 'wl_surface@[0-9]+\.attach\(wl_buffer@' "$E2E_TMP/player.log"; }
e2e_until "$E2E_WAIT" shown || e2e_fail "no window drawn on Wayland: $(grep -v -- '->\|wl_\|xdg_' "$E2E_TMP/player.log" | tail -20)"
app_ids=$(sed -n 's/.*xdg_toplevel@[0-9]*\.set_app_id("\([^"]*\)").*/\1/p' "$E2E_TMP/player.log" | sort -u)
[[ $app_ids == "$entry_id" ]] || e2e_fail "the window's app_id is '$app_ids', the desktop entry's id '$entry_id'"
e2e_running "$E2E_PLAYER_PID" || e2e_fail "the player ended on its own"
echo "ok - on Wayland the window is drawn, with the app_id $entry_id"
