#!/usr/bin/env bash
# The real program in an 80 x 50 tmux pane, started in an empty directory: the found count on the
# status row and its end after about three seconds, the title bar, buttons and frames, and the
# three ways to end it (Q, q, a click on QUIT), each with exit status 0.
# Usage: startup_e2e.sh BUILD_DIR
set -u

. "$(dirname "$0")/e2e_lib.bash"
e2e_init startup "${1:-}"
mkdir "$WORK/run"
keep_server

# --- The start-up screen ---
start main "$WORK/run"
if wait_for_row main 49 "ATARI IMAGE FILES FOUND: 0" 5; then
  shown=$SECONDS
  row main 49 | grep -q "STATUS:.*:STATUS" || fail "status frame missing around the found count"
  if wait_for_row main 49 "STATUS:                                                                :STATUS" 6; then
    gone=$((SECONDS - shown))
    [ $gone -ge 2 ] || fail "found count went after ${gone}s, expected about 3"
  else
    fail "found count still shown after 6s: $(row main 49)"
  fi
else
  fail "no found count on row 49: $(row main 49)"
fi

# The layout.
row main 5 | grep -qF "╔═══" || fail "PC pane frame missing on row 5: $(row main 5)"
row main 6 | grep -qF "No   FILENAME    SIZE  /128/256" || fail "PC heading missing: $(row main 6)"
row main 6 | grep -qF "SELECT ALL" || fail "SELECT ALL missing: $(row main 6)"
row main 6 | grep -qF "No   FILENAME   SECT BGIN" || fail "image heading missing: $(row main 6)"
row main 14 | grep -qF "EXTRACT" || fail "EXTRACT missing: $(row main 14)"
row main 32 | grep -qF "IMAGE   .ATR" || fail "image name missing: $(row main 32)"
row main 39 | grep -qF "│ QUIT │" || fail "QUIT button missing: $(row main 39)"
row main 35 | grep -qF "TOTAL FILES:" || fail "totals labels missing: $(row main 35)"
row main 8 | grep -qF "▓" || fail "scroll-bar track missing: $(row main 8)"
# Attributes: the title bar on a red background, the found count gone, the buttons' hot keys red.
title="$(row_e main 1)"
printf '%s' "$title" | grep -qE $'\e\\[[0-9;]*(41|48;5;1)[;m]' || fail "title bar is not red: $(printf '%q' "$title")"
hot="$(row_e main 39)"
printf '%s' "$hot" | grep -qE $'(31|38;5;1)[;m][^\e]*Q' || fail "QUIT hot key is not red: $(printf '%q' "$hot")"
tm kill-session -t main

# --- Three ways to quit ---
quit_with() {  # NAME, then the tmux send-keys arguments
  local name=$1
  shift
  start "$name" "$WORK/run"
  wait_for_row "$name" 49 "ATARI IMAGE FILES FOUND" 5 || { fail "$name: program did not start"; return; }
  wait_for_row "$name" 49 "STATUS:                                                                :STATUS" 6
  tm send-keys -t "$name" "$@"
  local status
  status="$(wait_exit "$name" 5)"
  [ "$status" = 0 ] || fail "$name: exit status $status, expected 0"
  tm kill-session -t "$name" >/dev/null 2>&1
}
quit_with upper Q
quit_with lower q
# A left click on QUIT (column 42, row 39): SGR press and release.
quit_with click -H 1b 5b 3c 30 3b 34 32 3b 33 39 4d 1b 5b 3c 30 3b 34 32 3b 33 39 6d

finish startup_e2e
