#!/usr/bin/env bash
# Job control in a real terminal: the program runs under an interactive dash (which leaves the
# terminal's modes alone, so what is seen is what the program left) in a tmux pane. Ctrl+Z and
# SIGTSTP give the terminal back (main screen, cursor shown, mouse reporting off, the modes of the
# start) and stop the program; fg takes it again with every row drawn anew; SIGCONT alone repaints
# over whatever was written on the terminal meanwhile. Continued in the background (bg, kill -CONT,
# also after a kill -STOP in the foreground) it touches nothing of the terminal until fg; started
# with & it waits for fg. Usage: job_control_e2e.sh BUILD_DIR
set -u
. "$(dirname "$0")/e2e_lib.bash"
e2e_init "job control end-to-end" "${1:-}"
need tmux pgrep dash stty
built "$BIN"

flag() { pane jobs "$1"; }
flag_is() { pane_is jobs "$1" "$2"; }
screen_has() { screen jobs | grep -qF -- "$1"; }
screen_lacks() { ! screen_has "$1"; }
# The shell's prompt. After an uncatchable stop the program's terminal modes stay in force (no
# carriage return with a newline), so the prompt starts wherever the job report ended and may wrap
# over the last column: read the rows joined where the terminal wrapped them.
prompt_shown() { tm capture-pane -p -J -t jobs 2>/dev/null | grep -qF 'dash-ready$'; }
prompt_gone() { ! prompt_shown; }
modes() { stty -g -F "$TTY" 2>/dev/null; }
stopped() { [ "$(ps -o stat= -p "$PID" 2>/dev/null | cut -c1)" = T ]; }
# main screen, cursor, any-motion mouse, SGR, standard and button mouse modes
given_back() { flag_is '#{alternate_on} #{cursor_flag} #{mouse_any_flag} #{mouse_sgr_flag} #{mouse_standard_flag} #{mouse_button_flag}' "0 1 0 0 0 0"; }
taken() { flag_is '#{alternate_on} #{mouse_any_flag} #{mouse_sgr_flag}' "1 1 1"; }
drawn() { screen_has 'STATUS:' && screen_has '│ QUIT │'; }

keep_server
open_pane jobs 80 50 "$WORK" "ENV= exec dash -i"
keys jobs "PS1='dash-ready\$ '" Enter
wait_until "$E2E_WAIT" prompt_shown || { fail "the shell does not start"; finish; }
TTY=$(flag '#{pane_tty}')
START_MODES=$(modes)
[ -n "$START_MODES" ] || { fail "the pane's terminal modes cannot be read"; finish; }

keys jobs "'$BIN'" Enter
if ! wait_until "$E2E_WAIT" taken || ! wait_until "$E2E_WAIT" drawn; then fail "the program did not take the terminal"; finish; fi
PID=$(program_pid jobs)
[ "$(modes)" != "$START_MODES" ] || fail "the program runs in the shell's terminal modes"

# stop_case WHAT COMMAND...: stop the program, check the terminal, then fg and check the repaint.
stop_case() {
  local what=$1; shift
  "$@"
  if wait_until "$E2E_WAIT" stopped && wait_until "$E2E_WAIT" given_back; then
    if [ "$(modes)" = "$START_MODES" ]; then pass "$what: stopped, terminal given back with the modes of the start"
    else fail "$what: stopped, but the terminal modes are not those of the start: $(stty -a -F "$TTY" | head -4)"; fi
  else
    fail "$what: stopped $(stopped && echo yes || echo no), pane state '$(flag '#{alternate_on} #{cursor_flag} #{mouse_any_flag} #{mouse_sgr_flag} #{mouse_standard_flag} #{mouse_button_flag}')'"
  fi
  keys jobs "fg" Enter
  if wait_until "$E2E_WAIT" taken && wait_until "$E2E_WAIT" drawn && ! stopped; then
    if [ "$(modes)" != "$START_MODES" ]; then pass "$what, fg: terminal taken again and the screen repainted"
    else fail "$what, fg: the program runs in the shell's modes again"; fi
  else
    fail "$what, fg: state '$(flag '#{alternate_on} #{mouse_any_flag} #{mouse_sgr_flag}')', screen: $(screen jobs | grep -v '^ *$' | head -3)"
  fi
}
stop_case "Ctrl+Z" keys jobs C-z
stop_case "SIGTSTP" kill -TSTP "$PID"

# Bytes written over the program's screen from outside are gone after SIGCONT: a full repaint.
# Another program may have left the alternate screen and turned the mouse off meanwhile: SIGCONT
# takes the terminal over again as a whole.
printf '\033[?1003l\033[?1006l\033[?1049l\033[2J\033[1;1HSCRIBBLED-OVER' >"$TTY"
wait_until "$E2E_WAIT" screen_has SCRIBBLED-OVER || fail "could not write over the pane"
kill -CONT "$PID"
if wait_until "$E2E_WAIT" screen_lacks SCRIBBLED-OVER && wait_until "$E2E_WAIT" drawn && wait_until "$E2E_WAIT" taken; then
  pass "SIGCONT: terminal taken again and repainted in full"
else
  fail "SIGCONT: state '$(flag '#{alternate_on} #{mouse_any_flag} #{mouse_sgr_flag}')', screen: $(screen jobs | grep -v '^ *$' | head -2)"
fi

running() { [ -n "$(ps -o stat= -p "$PID" 2>/dev/null)" ] && ! stopped; }
pane_state() { flag '#{alternate_on} #{cursor_flag} #{mouse_any_flag} #{mouse_sgr_flag} #{mouse_standard_flag} #{mouse_button_flag}'; screen jobs; }
# The terminal stays as it is, and the program is not stopped, for a second (what must not happen
# is waited for, and must not come).
touched_or_stopped() { [ "$(pane_state)" != "$STATE_BEFORE" ] || stopped; }
left_alone() {  # state-before
  STATE_BEFORE=$1
  ! wait_until 1 touched_or_stopped
}
# fg, and the whole screen drawn again over the shell's prompt. After a kill -STOP the terminal is
# still in the program's raw modes, where Enter is no end of line for dash: Ctrl+J is.
fg_case() {  # what [key that ends the line]
  keys jobs "fg" "${2:-Enter}"
  if wait_until "$E2E_WAIT" taken && wait_until "$E2E_WAIT" drawn && wait_until "$E2E_WAIT" prompt_gone &&
    running; then
    pass "$1, fg: the whole screen back"
  else
    fail "$1, fg: state '$(flag '#{alternate_on} #{mouse_any_flag} #{mouse_sgr_flag}')', screen: $(screen jobs | grep -v '^ *$' | tail -2)"
  fi
}

# Ctrl+Z, then bg: the program goes on in the background and leaves the terminal to the shell;
# stopped and continued there from outside it leaves it too; fg brings the whole screen back.
keys jobs C-z
wait_until "$E2E_WAIT" stopped && wait_until "$E2E_WAIT" given_back || fail "Ctrl+Z before bg: not stopped or not given back"
keys jobs "bg" Enter
if wait_until "$E2E_WAIT" running && wait_until "$E2E_WAIT" prompt_shown && left_alone "$(pane_state)" &&
  given_back && [ "$(modes)" = "$START_MODES" ]; then
  pass "Ctrl+Z, bg: running in the background, the terminal the shell's"
else
  fail "Ctrl+Z, bg: running $(running && echo yes || echo no), state '$(flag '#{alternate_on} #{cursor_flag} #{mouse_any_flag}')'"
fi
kill -STOP "$PID"
wait_until "$E2E_WAIT" stopped || fail "kill -STOP in the background: not stopped"
kill -CONT "$PID"
if wait_until "$E2E_WAIT" running && left_alone "$(pane_state)" && given_back && [ "$(modes)" = "$START_MODES" ]; then
  pass "kill -STOP, kill -CONT in the background: the terminal left to the shell"
else
  fail "kill -STOP, kill -CONT in the background: state '$(flag '#{alternate_on} #{cursor_flag} #{mouse_any_flag}')'"
fi
fg_case "Ctrl+Z, bg, STOP and CONT"

# kill -STOP in the foreground cannot be caught: the shell shows its prompt over the program's
# terminal. kill -CONT then continues it in the background: all or nothing of the terminal given
# back (here: nothing touched, and the program not stopped half way by SIGTTOU); fg brings it all.
kill -STOP "$PID"
if wait_until "$E2E_WAIT" stopped && wait_until "$E2E_WAIT" prompt_shown; then
  before=$(pane_state)
  kill -CONT "$PID"
  if wait_until "$E2E_WAIT" running && left_alone "$before"; then
    pass "kill -STOP in the foreground, kill -CONT: running in the background, nothing of the terminal touched"
  else
    fail "kill -STOP, kill -CONT: stopped $(stopped && echo yes || echo no), state '$(flag '#{alternate_on} #{cursor_flag} #{mouse_any_flag}')'"
  fi
else
  fail "kill -STOP in the foreground: stopped $(stopped && echo yes || echo no), screen: $(screen jobs | grep -v '^ *$' | tail -3)"
fi
fg_case "kill -STOP in the foreground, kill -CONT" C-j

keys jobs Q
if wait_until "$E2E_WAIT" given_back && [ "$(modes)" = "$START_MODES" ]; then pass "Q after the stops: terminal given back"
else fail "Q after the stops: state '$(flag '#{alternate_on} #{cursor_flag} #{mouse_any_flag}')'"; fi

# Started in the background: it waits for the terminal, which stays the shell's; fg gives it the
# whole screen, and Q gives the terminal back.
no_program() { ! program_pid jobs >/dev/null; }
wait_until "$E2E_WAIT" no_program || fail "Q: the program is still there"
keys jobs "'$BIN' &" Enter
if wait_until "$E2E_WAIT" program_pid jobs >/dev/null && PID=$(program_pid jobs) && wait_until "$E2E_WAIT" stopped &&
  given_back && [ "$(modes)" = "$START_MODES" ]; then
  pass "orbisdisk &: waiting in the background, the terminal the shell's"
else
  fail "orbisdisk &: state '$(flag '#{alternate_on} #{cursor_flag} #{mouse_any_flag}')'"
fi
fg_case "orbisdisk &"
keys jobs Q
if wait_until "$E2E_WAIT" given_back && [ "$(modes)" = "$START_MODES" ]; then pass "orbisdisk &, fg, Q: terminal given back"
else fail "orbisdisk &, fg, Q: state '$(flag '#{alternate_on} #{cursor_flag} #{mouse_any_flag}')'"; fi

finish
