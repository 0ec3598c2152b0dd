#!/usr/bin/env bash
# The real program in an 80 x 50 tmux pane, started in an empty directory: the found count on the
# status row and its end after about three seconds, the title bar, buttons and frames, and the
# three ways to end it (Q, q, a click on QUIT), each with exit status 0.
# Usage: startup_e2e.sh BUILD_DIR
set -u
. "$(dirname "$0")/e2e_lib.bash"
e2e_init startup_e2e "${1:-}"
built "$BIN"
mkdir "$WORK/run"
keep_server

# --- The start-up screen ---
start main "$WORK/run"
if wait_row main 49 "ATARI IMAGE FILES FOUND: 0"; then
  shown=$SECONDS
  row_matches main 49 "STATUS:.*:STATUS" || fail "status frame missing around the found count"
  if wait_row main 49 "$EMPTY_STATUS" 6; then
    gone=$((SECONDS - shown))
    [ $gone -ge 2 ] || fail "found count went after ${gone}s, expected about 3"
  else
    fail "found count still shown after 6s: $(row main 49)"
  fi
else
  fail "no found count on row 49: $(row main 49)"
fi

# The layout.
row_has main 5 "╔═══" || fail "PC pane frame missing on row 5: $(row main 5)"
row_has main 6 "No   FILENAME    SIZE  /128/256" || fail "PC heading missing: $(row main 6)"
row_has main 6 "SELECT ALL" || fail "SELECT ALL missing: $(row main 6)"
row_has main 6 "No   FILENAME   SECT BGIN" || fail "image heading missing: $(row main 6)"
row_has main 14 "EXTRACT" || fail "EXTRACT missing: $(row main 14)"
row_has main 32 "IMAGE   .ATR" || fail "image name missing: $(row main 32)"
row_has main 39 "│ QUIT │" || fail "QUIT button missing: $(row main 39)"
row_has main 35 "TOTAL FILES:" || fail "totals labels missing: $(row main 35)"
row_has main 8 "▓" || fail "scroll-bar track missing: $(row main 8)"
# Attributes: the title bar on a red background, the found count gone, the buttons' hot keys red.
title="$(row_e main 1)"
printf '%s' "$title" | grep -qE $'\e\\[[0-9;]*(41|48;5;1)[;m]' || fail "title bar is not red: $(printf '%q' "$title")"
hot="$(row_e main 39)"
printf '%s' "$hot" | grep -qE $'(31|38;5;1)[;m][^\e]*Q' || fail "QUIT hot key is not red: $(printf '%q' "$hot")"
tm kill-session -t main

# --- Three ways to quit ---
quit_with() {  # NAME COMMAND...: the input that ends the program
  local name=$1
  shift
  start "$name" "$WORK/run"
  wait_row "$name" 49 "ATARI IMAGE FILES FOUND" || { fail "$name: program did not start"; return; }
  keys "$name" F1  # ends the found count's wait; an unassigned key only redraws
  settle "$name"
  "$@" "$name"
  local status
  status="$(wait_exit "$name")"
  [ "$status" = 0 ] || fail "$name: exit status $status, expected 0"
  tm kill-session -t "$name" >/dev/null 2>&1
}
key_Q() { keys "$1" Q; }
key_q() { keys "$1" q; }
click_quit() { click "$1" 42 39; }  # the QUIT button: column 42, row 39
quit_with upper key_Q
quit_with lower key_q
quit_with click click_quit

finish
