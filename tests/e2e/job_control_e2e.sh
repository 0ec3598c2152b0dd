#!/usr/bin/env bash
# Job control in a real terminal: the program runs under an interactive dash (which leaves the
# terminal's modes alone, so what is seen is what the program left) in a tmux pane. Ctrl+Z and
# SIGTSTP give the terminal back (main screen, cursor shown, mouse reporting off, the modes of the
# start) and stop the program; fg takes it again with every row drawn anew; SIGCONT alone repaints
# over whatever was written on the terminal meanwhile. Usage: job_control_e2e.sh BUILD_DIR
set -u

BUILD=${1:?usage: job_control_e2e.sh BUILD_DIR}
BIN=$(cd "$BUILD" 2>/dev/null && pwd)/orbisdisk
for tool in tmux pgrep dash stty; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed; the job control end-to-end test needs it"
    exit 0
  fi
done
[ -x "$BIN" ] || { echo "FAIL: $BIN is missing"; exit 1; }

SOCKET="orbis-jobs-$$"
. "$(dirname "$0")/tmux_session.bash"

flag() { t display-message -p -t jobs "$1" 2>/dev/null; }
flag_is() { [ "$(flag "$1")" = "$2" ]; }
screen_has() { t capture-pane -p -t jobs 2>/dev/null | grep -qF -- "$1"; }
screen_lacks() { ! screen_has "$1"; }
modes() { stty -g -F "$TTY" 2>/dev/null; }
program_pid() { pgrep -P "$(flag '#{pane_pid}')" -x orbisdisk; }
stopped() { [ "$(ps -o stat= -p "$PID" 2>/dev/null | cut -c1)" = T ]; }
# main screen, cursor, any-motion mouse, SGR, standard and button mouse modes
given_back() { flag_is '#{alternate_on} #{cursor_flag} #{mouse_any_flag} #{mouse_sgr_flag} #{mouse_standard_flag} #{mouse_button_flag}' "0 1 0 0 0 0"; }
taken() { flag_is '#{alternate_on} #{mouse_any_flag} #{mouse_sgr_flag}' "1 1 1"; }
drawn() { screen_has 'STATUS:' && screen_has '│ QUIT │'; }

t new-session -d -s keeper -x 80 -y 24 "sleep 600" || { fail "tmux server does not start"; exit 1; }
if infocmp tmux-256color >/dev/null 2>&1; then t set-option -g default-terminal tmux-256color; fi
t new-session -d -s jobs -x 80 -y 50 -c "$WORK" -e LANG=C.UTF-8 -e LC_ALL=C.UTF-8 -e ENV= "dash -i"
t send-keys -t jobs "PS1='dash-ready\$ '" Enter
wait_until 5 screen_has 'dash-ready$' || { fail "the shell does not start"; exit 1; }
TTY=$(flag '#{pane_tty}')
START_MODES=$(modes)
[ -n "$START_MODES" ] || { fail "the pane's terminal modes cannot be read"; exit 1; }

t send-keys -t jobs "'$BIN'" Enter
if ! wait_until 5 taken || ! wait_until 5 drawn; then fail "the program did not take the terminal"; exit 1; fi
PID=$(program_pid)
[ "$(modes)" != "$START_MODES" ] || fail "the program runs in the shell's terminal modes"

# stop_case WHAT COMMAND...: stop the program, check the terminal, then fg and check the repaint.
stop_case() {
  local what=$1; shift
  "$@"
  if wait_until 5 stopped && wait_until 5 given_back; then
    if [ "$(modes)" = "$START_MODES" ]; then pass "$what: stopped, terminal given back with the modes of the start"
    else fail "$what: stopped, but the terminal modes are not those of the start: $(stty -a -F "$TTY" | head -4)"; fi
  else
    fail "$what: stopped $(stopped && echo yes || echo no), pane state '$(flag '#{alternate_on} #{cursor_flag} #{mouse_any_flag} #{mouse_sgr_flag} #{mouse_standard_flag} #{mouse_button_flag}')'"
  fi
  t send-keys -t jobs "fg" Enter
  if wait_until 5 taken && wait_until 5 drawn && ! stopped; then
    if [ "$(modes)" != "$START_MODES" ]; then pass "$what, fg: terminal taken again and the screen repainted"
    else fail "$what, fg: the program runs in the shell's modes again"; fi
  else
    fail "$what, fg: state '$(flag '#{alternate_on} #{mouse_any_flag} #{mouse_sgr_flag}')', screen: $(t capture-pane -p -t jobs | grep -v '^ *$' | head -3)"
  fi
}
stop_case "Ctrl+Z" t send-keys -t jobs C-z
stop_case "SIGTSTP" kill -TSTP "$PID"

# Bytes written over the program's screen from outside are gone after SIGCONT: a full repaint.
# Another program may have left the alternate screen and turned the mouse off meanwhile: SIGCONT
# takes the terminal over again as a whole.
printf '\033[?1003l\033[?1006l\033[?1049l\033[2J\033[1;1HSCRIBBLED-OVER' >"$TTY"
wait_until 3 screen_has SCRIBBLED-OVER || fail "could not write over the pane"
kill -CONT "$PID"
if wait_until 5 screen_lacks SCRIBBLED-OVER && wait_until 5 drawn && wait_until 5 taken; then
  pass "SIGCONT: terminal taken again and repainted in full"
else
  fail "SIGCONT: state '$(flag '#{alternate_on} #{mouse_any_flag} #{mouse_sgr_flag}')', screen: $(t capture-pane -p -t jobs | grep -v '^ *$' | head -2)"
fi

t send-keys -t jobs Q
if wait_until 5 given_back && [ "$(modes)" = "$START_MODES" ]; then pass "Q after the stops: terminal given back"
else fail "Q after the stops: state '$(flag '#{alternate_on} #{cursor_flag} #{mouse_any_flag}')'"; fi

if [ "$FAILED" != 0 ]; then exit 1; fi
echo "PASS: job control end-to-end"
