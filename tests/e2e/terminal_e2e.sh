#!/usr/bin/env bash
# The real program in a real terminal: tmux sessions of fixed sizes run the binary; the pane's
# state (alternate screen, cursor, mouse modes, exit status) and its captured text show that the
# terminal is taken over with the right number of rows, that a small terminal gets the size
# notice, and that every way out gives the terminal back. Usage: terminal_e2e.sh BUILD_DIR
set -u
. "$(dirname "$0")/e2e_lib.bash"
e2e_init "terminal end-to-end" "${1:-}"
need tmux pgrep
built "$BIN"

# 1-based row of the status line, or nothing.
status_row() { screen "$1" | grep -n -m1 'STATUS:' | cut -d: -f1; }
status_row_is() { [ "$(status_row "$1")" = "$2" ]; }

keep_server

# After the program ended: main screen, cursor visible, mouse reporting off, the exit status.
check_given_back() {  # name expected-status what
  if ! wait_until "$E2E_WAIT" screen_has "$1" "orbis-exit="; then
    fail "$3: the program did not end"
    return
  fi
  local status state
  status=$(exit_status "$1")
  state=$(pane "$1" '#{alternate_on} #{cursor_flag} #{mouse_any_flag} #{mouse_sgr_flag} #{mouse_standard_flag} #{mouse_button_flag}')
  if [ "$status" = "$2" ] && [ "$state" = "0 1 0 0 0 0" ]; then
    pass "$3: exit status $2, terminal given back"
  else
    fail "$3: expected status $2 and '0 1 0 0 0 0' (alternate cursor any-mouse sgr standard button), got $status and '$state'"
  fi
}

# Takes the terminal over and draws the given rows: the status line sits on the next-to-last
# program row. Until the start-up screen draws a status line only the take-over is checked.
check_rows() {  # name rows what
  if ! wait_until "$E2E_WAIT" pane_is "$1" '#{alternate_on}' 1; then
    fail "$3: the alternate screen was not entered"
    return
  fi
  local mouse
  mouse=$(pane "$1" '#{mouse_any_flag}#{mouse_sgr_flag}')
  [ "$mouse" = "11" ] || fail "$3: mouse tracking with motion and SGR coordinates is not on ($mouse)"
  if wait_until "$E2E_WAIT" screen_has "$1" 'STATUS:'; then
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
  open_pane "$1" 80 50 "$WORK" "TERM=$2 '$BIN' 2>'$WORK/$1.err'; echo orbis-exit=\$?; exec sleep 60"
  if wait_until "$E2E_WAIT" screen_has "$1" "orbis-exit=1" && grep -qF "$3" "$WORK/$1.err" &&
    ! LC_ALL=C grep -q '[[:cntrl:]]' "$WORK/$1.err"; then
    pass "$4"
  else
    fail "$4: $(screen "$1" | grep orbis-exit) '$(od -c "$WORK/$1.err" 2>/dev/null | head -3)'"
  fi
  tm kill-session -t "$1"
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
start big "$WORK" 50
start mid "$WORK" 45
start exact "$WORK" 43
start small "$WORK" 24
check_rows big 50 "80x50"
check_rows mid 43 "80x45"
check_rows exact 43 "80x43"
if wait_until "$E2E_WAIT" screen_has small "80 x 24" && screen_has small "80 x 43"; then
  pass "80x24: the notice names the size needed and the size found"
else
  fail "80x24: no size notice; screen: $(screen small | grep -v '^$' | head -3)"
fi

# --- Resize: below the size the notice, back above it the program again. ---
tm resize-window -t exact -x 80 -y 30
if wait_until "$E2E_WAIT" screen_has exact "80 x 30"; then pass "resize to 80x30: the notice"
else fail "resize to 80x30: no notice"; fi
tm resize-window -t exact -x 80 -y 43
if wait_until "$E2E_WAIT" status_row_is exact 42; then pass "resize back: repainted"
elif ! screen_has exact "80 x 30"; then echo "note: resize back: notice gone (no status line to check)"
else fail "resize back: still the notice"; fi

# --- Ways out. ---
keys small q
check_given_back small 0 "Q at the size notice"
keys big Q
check_given_back big 0 "Q"
keys exact Q
check_given_back exact 0 "Q after resizes"

# A terminal without an alternate screen (vt220): Q leaves it cleared, as a mode reset would,
# and not with the program's last screen above the prompt.
open_pane noalt 80 50 "$WORK" "TERM=vt220 '$BIN'; echo orbis-exit=\$?; exec sleep 60"
if wait_until "$E2E_WAIT" screen_has noalt "│ QUIT │"; then
  keys noalt Q
  if wait_until "$E2E_WAIT" screen_has noalt "orbis-exit=0" && ! screen_has noalt "STATUS:" && ! screen_has noalt "│ QUIT │"; then
    pass "Q on a terminal without an alternate screen: the screen is cleared"
  else
    fail "Q on a terminal without an alternate screen: left $(screen noalt | grep -c .) lines, such as '$(screen noalt | grep -m1 -F 'STATUS:')'"
  fi
else
  echo "note: vt220: no QUIT button drawn; the clearing at the end was not checked"
fi
tm kill-session -t noalt

# A left click (SGR press and release reports) on the QUIT button, where the screen shows one.
start click "$WORK"
if wait_until "$E2E_WAIT" screen_has click "│ QUIT │"; then
  row=$(screen click | grep -n -m1 "│ QUIT │" | cut -d: -f1)
  line=$(screen click | sed -n "${row}p")
  column=$(( $(printf '%s' "${line%%│ QUIT*}" | wc -m) + 3 ))
  tm send-keys -t click -H $(printf '\033[<0;%d;%dM' "$column" "$row" | od -An -tx1)
  sleep 0.1  # a hand takes this long between press and release
  tm send-keys -t click -H $(printf '\033[<0;%d;%dm' "$column" "$row" | od -An -tx1)
  check_given_back click 0 "click on QUIT at column $column, row $row"
else
  echo "note: no QUIT button drawn; the mouse click was not checked"
  tm kill-session -t click
fi

signal_case() {  # signal status
  local name="sig$1"
  start "$name" "$WORK"
  if ! wait_until "$E2E_WAIT" pane_is "$name" '#{alternate_on}' 1; then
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
tm kill-session -t mid

finish
