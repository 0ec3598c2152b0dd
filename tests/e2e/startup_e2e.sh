#!/usr/bin/env bash
# The real program in an 80 x 50 tmux pane, started in an empty directory: the found count on the
# status row and its end after about three seconds, the title bar, buttons and frames, and the
# three ways to end it (Q, q, a click on QUIT), each with exit status 0.
# Usage: startup_e2e.sh BUILD_DIR
set -u

BIN="${1:?build directory}/orbisdisk"
if ! command -v tmux >/dev/null 2>&1; then
  echo "SKIP: tmux is not installed"
  exit 0
fi
[ -x "$BIN" ] || { echo "FAIL: $BIN not built"; exit 1; }
BIN="$(cd "$(dirname "$BIN")" && pwd)/$(basename "$BIN")"

WORK="$(mktemp -d "${TMPDIR:-/tmp}/orbis-e2e-startup.XXXXXX")"
SOCK="$WORK/tmux.sock"
mkdir "$WORK/run"
cleanup() {
  tmux -S "$SOCK" kill-server >/dev/null 2>&1
  rm -rf "$WORK"
}
trap cleanup EXIT INT TERM

TERMTYPE=screen
infocmp tmux-256color >/dev/null 2>&1 && TERMTYPE=tmux-256color

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

tm() { tmux -S "$SOCK" "$@"; }

# The program runs under a shell that prints its exit status when it ends and then keeps the
# pane open, so the status can be read from the pane.
start() {  # start SESSION: the program in a fresh pane of its own
  tm new-session -d -s "$1" -x 80 -y 50 \
    -e "LANG=C.UTF-8" -e "LC_ALL=C.UTF-8" -e "TERM=$TERMTYPE" \
    "cd '$WORK/run' && '$BIN'; echo orbis-exit=\$?; sleep 600" \; \
    set-option -t "$1" default-terminal "$TERMTYPE" >/dev/null
}
row() { tm capture-pane -p -t "$1" -S $(($2 - 1)) -E $(($2 - 1)); }        # plain text of row N
row_e() { tm capture-pane -p -e -t "$1" -S $(($2 - 1)) -E $(($2 - 1)); }   # with attributes
exit_status() { tm capture-pane -p -t "$1" 2>/dev/null | sed -n 's/^orbis-exit=\([0-9]*\).*/\1/p' | head -1; }

wait_for_row() {  # SESSION ROW TEXT SECONDS: until row N contains TEXT
  local deadline=$((SECONDS + $4))
  while [ $SECONDS -le $deadline ]; do
    row "$1" "$2" | grep -qF -- "$3" && return 0
    sleep 0.1
  done
  return 1
}

wait_exit() {  # SESSION SECONDS; prints the exit status, or "still running"
  local deadline=$((SECONDS + $2)) status
  while [ $SECONDS -le $deadline ]; do
    status="$(exit_status "$1")"
    if [ -n "$status" ]; then
      echo "$status"
      return 0
    fi
    sleep 0.1
  done
  echo "still running"
  return 1
}

# A session of its own keeps the server up between the programs' sessions: a server whose last
# session ends exits, and a session started at that moment fails with it.
tm -f /dev/null new-session -d -s keeper -x 80 -y 24 "sleep 600" || { echo "FAIL: tmux server does not start"; exit 1; }

# --- The start-up screen ---
start main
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
  start "$name"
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

if [ $failures -ne 0 ]; then
  echo "startup_e2e: $failures failure(s)"
  exit 1
fi
echo "startup_e2e: ok"
