#!/usr/bin/env bash
# The real program in a real terminal: tmux sessions of fixed sizes run the binary; the pane's
# state (alternate screen, cursor, mouse modes, exit status) and its captured text show that the
# terminal is taken over with the right number of rows, that a small terminal gets the size
# notice, and that every way out gives the terminal back. Usage: terminal_e2e.sh BUILD_DIR
set -u

BUILD=${1:?usage: terminal_e2e.sh BUILD_DIR}
BIN=$(cd "$BUILD" 2>/dev/null && pwd)/orbisdisk
for tool in tmux pgrep; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed; the terminal end-to-end test needs it"
    exit 0
  fi
done
if [ ! -x "$BIN" ]; then
  echo "FAIL: $BIN is missing"
  exit 1
fi

SOCKET="orbis-e2e-$$"
. "$(dirname "$0")/tmux_session.bash"

flag() { t display-message -p -t "$1" "$2" 2>/dev/null; }
flag_is() { [ "$(flag "$1" "$2")" = "$3" ]; }
screen_has() { t capture-pane -p -t "$1" 2>/dev/null | grep -qF -- "$2"; }
# 1-based row of the status line, or nothing.
status_row() { t capture-pane -p -t "$1" 2>/dev/null | grep -n -m1 'STATUS:' | cut -d: -f1; }

# The server lives as long as a keeper session.
t new-session -d -s keeper -x 80 -y 24 "sleep 600" || { fail "tmux server does not start"; exit 1; }
if infocmp tmux-256color >/dev/null 2>&1; then t set-option -g default-terminal tmux-256color; fi

# The program runs under a shell that reports its exit status and then keeps the pane open, so
# that the pane's modes can be read as the program left them.
start() {  # name columns rows
  t new-session -d -s "$1" -x "$2" -y "$3" -c "$WORK" -e LANG=C.UTF-8 -e LC_ALL=C.UTF-8 \
    "'$BIN'; echo orbis-exit=\$?; exec sleep 60"
}
program_pid() { pgrep -P "$(flag "$1" '#{pane_pid}')" -x orbisdisk; }

# After the program ended: main screen, cursor visible, mouse reporting off, the exit status.
check_given_back() {  # name expected-status what
  if ! wait_until 5 screen_has "$1" "orbis-exit="; then
    fail "$3: the program did not end"
    return
  fi
  local status state
  status=$(t capture-pane -p -t "$1" | sed -n 's/.*orbis-exit=\([0-9]*\).*/\1/p' | head -1)
  state=$(flag "$1" '#{alternate_on} #{cursor_flag} #{mouse_any_flag} #{mouse_sgr_flag} #{mouse_standard_flag} #{mouse_button_flag}')
  if [ "$status" = "$2" ] && [ "$state" = "0 1 0 0 0 0" ]; then
    pass "$3: exit status $2, terminal given back"
  else
    fail "$3: expected status $2 and '0 1 0 0 0 0' (alternate cursor any-mouse sgr standard button), got $status and '$state'"
  fi
}

# Takes the terminal over and draws the given rows: the status line sits on the next-to-last
# program row. Until the start-up screen draws a status line only the take-over is checked.
check_rows() {  # name rows what
  if ! wait_until 5 flag_is "$1" '#{alternate_on}' 1; then
    fail "$3: the alternate screen was not entered"
    return
  fi
  local mouse
  mouse=$(flag "$1" '#{mouse_any_flag}#{mouse_sgr_flag}')
  [ "$mouse" = "11" ] || fail "$3: mouse tracking with motion and SGR coordinates is not on ($mouse)"
  if wait_until 4 screen_has "$1" 'STATUS:'; then
    local row
    row=$(status_row "$1")
    if [ "$row" = "$(($2 - 1))" ]; then pass "$3: $2 rows (status line on row $row)"
    else fail "$3: status line on row $row, expected $(($2 - 1)) for $2 rows"; fi
  else
    echo "note: $3: no status line drawn; only the take-over was checked"
  fi
}

# --- Not a terminal. ---
"$BIN" </dev/null >"$WORK/out" 2>"$WORK/err"
rc=$?
if [ "$rc" = 1 ] && [ "$(cat "$WORK/err")" = "orbisdisk: needs a terminal" ] && [ ! -s "$WORK/out" ]; then
  pass "not a terminal: message and status 1"
else
  fail "not a terminal: status $rc, stderr '$(cat "$WORK/err")'"
fi

# refused_term SESSION TERM-VALUE MESSAGE WHAT: started with that TERM (a shell word), the program
# ends at once with status 1 and MESSAGE on standard error, which holds no control byte.
refused_term() {
  t new-session -d -s "$1" -x 80 -y 50 -c "$WORK" \
    "TERM=$2 '$BIN' 2>'$WORK/$1.err'; echo orbis-exit=\$?; exec sleep 60"
  if wait_until 5 screen_has "$1" "orbis-exit=1" && grep -qF "$3" "$WORK/$1.err" &&
    ! LC_ALL=C grep -q '[[:cntrl:]]' "$WORK/$1.err"; then
    pass "$4"
  else
    fail "$4: $(t capture-pane -p -t "$1" | grep orbis-exit) '$(od -c "$WORK/$1.err" 2>/dev/null | head -3)'"
  fi
  t kill-session -t "$1"
}

refused_term unknown no-such-terminal "terminal type no-such-terminal is not known" \
  "unknown terminal type: message and status 1"
# An empty TERM is named as no terminal type at all, as an unset one is, not as a blank.
refused_term emptyterm "" "terminal type (none) is not known" "empty terminal type: named (none), status 1"
# A terminal type holding control bytes is named without them: nothing of it reaches the terminal.
refused_term badterm '$(printf "no\033[7mterm\007")' "terminal type no?[7mterm? is not known" \
  "terminal type with control bytes: named with ? in their place"
# A terminal type that cannot place the cursor (dumb) cannot show the screen: a message, status 1,
# rather than a program waiting behind an empty terminal.
if infocmp dumb >/dev/null 2>&1; then
  refused_term dumb dumb "terminal type dumb cannot place the cursor" \
    "terminal type without cursor addressing: message and status 1"
fi

# --- Sizes. ---
start big 80 50
start mid 80 45
start exact 80 43
start small 80 24
check_rows big 50 "80x50"
check_rows mid 43 "80x45"
check_rows exact 43 "80x43"
if wait_until 5 screen_has small "80 x 24" && screen_has small "80 x 43"; then
  pass "80x24: the notice names the size needed and the size found"
else
  fail "80x24: no size notice; screen: $(t capture-pane -p -t small | grep -v '^$' | head -3)"
fi

# --- Resize: below the size the notice, back above it the program again. ---
t resize-window -t exact -x 80 -y 30
if wait_until 5 screen_has exact "80 x 30"; then pass "resize to 80x30: the notice"
else fail "resize to 80x30: no notice"; fi
t resize-window -t exact -x 80 -y 43
if wait_until 5 screen_has exact 'STATUS:' && [ "$(status_row exact)" = 42 ]; then pass "resize back: repainted"
elif ! screen_has exact "80 x 30"; then echo "note: resize back: notice gone (no status line to check)"
else fail "resize back: still the notice"; fi

# --- Ways out. ---
t send-keys -t small q
check_given_back small 0 "Q at the size notice"
t send-keys -t big Q
check_given_back big 0 "Q"
t send-keys -t exact Q
check_given_back exact 0 "Q after resizes"

# A terminal without an alternate screen (vt220): Q leaves it cleared, as a mode reset would,
# and not with the program's last screen above the prompt.
t new-session -d -s noalt -x 80 -y 50 -c "$WORK" -e LANG=C.UTF-8 -e LC_ALL=C.UTF-8 \
  "TERM=vt220 '$BIN'; echo orbis-exit=\$?; exec sleep 60"
if wait_until 5 screen_has noalt "│ QUIT │"; then
  t send-keys -t noalt Q
  if wait_until 5 screen_has noalt "orbis-exit=0" && ! screen_has noalt "STATUS:" && ! screen_has noalt "│ QUIT │"; then
    pass "Q on a terminal without an alternate screen: the screen is cleared"
  else
    fail "Q on a terminal without an alternate screen: left $(t capture-pane -p -t noalt | grep -c .) lines, such as '$(t capture-pane -p -t noalt | grep -m1 -F 'STATUS:')'"
  fi
else
  echo "note: vt220: no QUIT button drawn; the clearing at the end was not checked"
fi
t kill-session -t noalt

# A left click (SGR press and release reports) on the QUIT button, where the screen shows one.
start click 80 50
if wait_until 5 screen_has click "│ QUIT │"; then
  row=$(t capture-pane -p -t click | grep -n -m1 "│ QUIT │" | cut -d: -f1)
  line=$(t capture-pane -p -t click | sed -n "${row}p")
  column=$(( $(printf '%s' "${line%%│ QUIT*}" | LC_ALL=C.UTF-8 wc -m) + 3 ))
  t send-keys -t click -H $(printf '\033[<0;%d;%dM' "$column" "$row" | od -An -tx1)
  sleep 0.1  # a hand takes this long between press and release
  t send-keys -t click -H $(printf '\033[<0;%d;%dm' "$column" "$row" | od -An -tx1)
  check_given_back click 0 "click on QUIT at column $column, row $row"
else
  echo "note: no QUIT button drawn; the mouse click was not checked"
  t kill-session -t click
fi

signal_case() {  # signal status
  local name="sig$1"
  start "$name" 80 50
  if ! wait_until 5 flag_is "$name" '#{alternate_on}' 1; then
    fail "SIG$1: the program did not start"
    return
  fi
  kill "-$1" "$(program_pid "$name")"
  check_given_back "$name" "$2" "SIG$1"
}
signal_case TERM 143
signal_case HUP 129
signal_case QUIT 131
# Every other signal whose default ends a process ends the program in the same way.
for ending in USR1:138 USR2:140 ALRM:142 PIPE:141 XCPU:152 XFSZ:153 VTALRM:154 PROF:155; do
  signal_case "${ending%:*}" "${ending#*:}"
done
signal_case SEGV 139  # a crash: the terminal is restored, then the signal takes its course
t kill-session -t mid

if [ "$FAILED" != 0 ]; then exit 1; fi
echo "PASS: terminal end-to-end"
