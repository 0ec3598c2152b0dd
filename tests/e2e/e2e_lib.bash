# Shared by every end-to-end script: the built programs, a scratch directory, a tmux server of
# the script's own, the screen read back as text and as colours, keys and SGR mouse reports, and
# waits with a time limit. Source it, then call e2e_init NAME BUILD_DIR [CASE].
# (Not a test itself: the build runs tests/e2e/*.sh only.)
#
# The convention every script keeps:
# - fail TEXT counts a failure and goes on; pass TEXT notes a check that held; finish ends the
#   script: "PASS: NAME" and status 0, or the count of failures and status 1.
# - skip TEXT ends the script with status 77, which ctest reports as skipped; a part of a script
#   that cannot run here is named in a line "note: ..." and left out.
# - Input is sent without a pause. A check of the screen waits for what it expects (expect_row,
#   wait_until, up to E2E_WAIT seconds) instead of sleeping a fixed time; a check that an input
#   changed nothing first waits until the program has read all its input (quiet).
# - A script of several cases names them in a line "# ctest cases: A B ..."; ctest runs each case
#   as a test of its own (BUILD_DIR CASE), and the script without CASE runs them all.

# The scripts read the screen as UTF-8 text (box lines, » and «) and match it with grep and sed,
# whatever locale the caller has; a check of another locale sets it for that command alone.
export LC_ALL=C.UTF-8
unset LANGUAGE
E2E_WAIT=${E2E_WAIT:-10}
FAILED=0

fail() { echo "FAIL: $*"; FAILED=$((FAILED + 1)); }
pass() { echo "ok: $*"; }
skip() { echo "SKIP: $*"; exit 77; }
finish() {
  if [ "$FAILED" -ne 0 ]; then
    echo "$E2E_NAME: $FAILED failure(s)"
    exit 1
  fi
  echo "PASS: $E2E_NAME"
  exit 0
}

# e2e_init NAME BUILD_DIR [CASE]: BUILD (absolute), BIN (orbisdisk), TOOL (orbisdisk-image), SOURCE
# (the source tree), CASE, and WORK, a scratch directory that is the current directory and is
# removed at the end with the tmux server. Wrong usage or an unbuilt program is a failure.
e2e_init() {
  E2E_NAME=$1
  [ -n "${2:-}" ] || { echo "FAIL: usage: $(basename "$0") BUILD_DIR${3+ [CASE]}"; exit 1; }
  BUILD=$(cd "$2" 2>/dev/null && pwd) || { echo "FAIL: no build directory $2"; exit 1; }
  CASE=${3:-}
  if [ -n "$CASE" ] && ! grep -q "^# ctest cases:.* $CASE\( \|\$\)" "$0"; then
    echo "FAIL: $(basename "$0") has no case $CASE"
    exit 1
  fi
  BIN=$BUILD/orbisdisk
  TOOL=$BUILD/orbisdisk-image
  SOURCE=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
  WORK=$(mktemp -d "${TMPDIR:-/tmp}/orbis-$(basename "$0" .sh)${CASE:+-$CASE}.XXXXXX")
  SOCK=$WORK/tmux.sock
  trap 'cd /; [ -S "$SOCK" ] && tmux -S "$SOCK" kill-server >/dev/null 2>&1; rm -rf "$WORK"' EXIT
  trap 'exit 1' INT TERM HUP
  cd "$WORK" || exit 1
}
# need PROGRAM...: the script is skipped where one of them is missing.
need() {
  local p
  for p in "$@"; do command -v "$p" >/dev/null 2>&1 || skip "$p is not installed; $E2E_NAME needs it"; done
}
# built FILE...: each built program must be there.
built() {
  local f
  for f in "$@"; do [ -x "$f" ] || { echo "FAIL: $f is not built"; exit 1; }; done
}
# wants_case NAME: whether the case NAME runs (the one asked for, or all of them).
wants_case() { [ -z "$CASE" ] || [ "$CASE" = "$1" ]; }

# wait_until SECONDS COMMAND...: polls every 50 ms until the command succeeds.
wait_until() {
  local deadline=$((SECONDS + $1))
  shift
  while :; do
    "$@" && return 0
    [ "$SECONDS" -le "$deadline" ] || return 1
    sleep 0.05
  done
}

# --- the tmux server ---------------------------------------------------------------------------

tm() { tmux -S "$SOCK" -f /dev/null "$@"; }
TERMTYPE=screen
infocmp tmux-256color >/dev/null 2>&1 && TERMTYPE=tmux-256color
# A session that keeps the server up between the programs' own sessions.
keep_server() {
  need tmux
  tm new-session -d -s keeper -x 80 -y 24 "sleep 900" || { echo "FAIL: tmux server does not start"; exit 1; }
  tm set-option -g default-terminal "$TERMTYPE"
}
# open_pane SESSION COLUMNS ROWS DIR COMMAND: a session of its own running the shell COMMAND in DIR.
open_pane() {
  tm new-session -d -s "$1" -x "$2" -y "$3" -c "$4" -e LANG=C.UTF-8 -e LC_ALL=C.UTF-8 "$5"
}
# start SESSION DIR [ROWS [COLUMNS]]: the program in DIR, in a pane of 80 columns and 50 rows
# unless given; its exit status is printed in the pane when it ends (see wait_exit).
start() { open_pane "$1" "${4:-80}" "${3:-50}" "$2" "'$BIN'; echo orbis-exit=\$?; exec sleep 900"; }
pane() { tm display-message -p -t "$1" "$2" 2>/dev/null; }  # SESSION FORMAT: a pane's flag
pane_is() { [ "$(pane "$1" "$2")" = "$3" ]; }               # SESSION FORMAT VALUE
program_pid() { pgrep -P "$(pane "$1" '#{pane_pid}')" -x orbisdisk; }

# --- reading the screen ------------------------------------------------------------------------

screen() { tm capture-pane -p -t "$1" 2>/dev/null; }
screen_has() { screen "$1" | grep -qF -- "$2"; }             # SESSION TEXT
screen_lacks() { ! screen_has "$1" "$2"; }
row() { tm capture-pane -p -t "$1" -S $(($2 - 1)) -E $(($2 - 1)) 2>/dev/null; }
row_e() { tm capture-pane -p -e -t "$1" -S $(($2 - 1)) -E $(($2 - 1)) 2>/dev/null; }
row_has() { row "$1" "$2" | grep -qF -- "$3"; }              # SESSION ROW TEXT
row_matches() { row "$1" "$2" | grep -qE -- "$3"; }          # SESSION ROW REGEX (in characters)
# wait_row SESSION ROW TEXT [SECONDS]: until the row shows TEXT.
wait_row() { wait_until "${4:-$E2E_WAIT}" row_has "$1" "$2" "$3"; }
# expect_row SESSION ROW TEXT WHAT: the row comes to show TEXT, or a failure that shows the row.
expect_row() { wait_row "$1" "$2" "$3" || fail "$4: row $2 is '$(row "$1" "$2")', expected '$3'"; }
exit_status() { screen "$1" | sed -n 's/^orbis-exit=\([0-9]*\).*/\1/p' | head -1; }
# wait_exit SESSION [SECONDS]: the program's exit status once it has ended, or "still running".
wait_exit() {
  if wait_until "${2:-$E2E_WAIT}" screen_has "$1" "orbis-exit="; then exit_status "$1"; else echo "still running"; fi
}
# The status line (row 49 at 50 rows) shows nothing: any message with a wait is over.
EMPTY_STATUS="STATUS:                                                                :STATUS"
settle() { wait_row "$1" "${2:-49}" "$EMPTY_STATUS" || fail "the status line did not clear: $(row "$1" "${2:-49}")"; }

# The bytes sent to the pane that its program has not read yet (the terminal's input queue, by
# Linux's FIONREAD); empty where it cannot be asked.
unread_input() {
  perl -e 'use Fcntl; sysopen(my $t, $ARGV[0], O_RDONLY | O_NOCTTY | O_NONBLOCK) or exit 1;
    my $n = pack("i", 0); ioctl($t, 0x541B, $n) or exit 1; print unpack("i", $n), "\n"' \
    "$(pane "$1" '#{pane_tty}')" 2>/dev/null
}
still() {  # SESSION: the program has read all its input and the screen stays as it is for 0.2 s
  local before after
  [ "$(unread_input "$1")" = 0 ] || return 1
  before=$(tm capture-pane -p -e -t "$1")
  sleep 0.2
  after=$(tm capture-pane -p -e -t "$1")
  [ "$before" = "$after" ] && [ "$(unread_input "$1")" = 0 ]
}
# quiet SESSION: waits until the program has taken every key and click sent so far and drawn what
# they do: the moment to check that an input changed nothing.
quiet() { wait_until "$E2E_WAIT" still "$1" || fail "the program did not come to rest: $(unread_input "$1") bytes unread"; }

# cell_colours SESSION ROW: one line per column, "fg bg" as SGR numbers (39/49: the defaults).
cell_colours() {
  row_e "$1" "$2" | perl -CS -ne '
    my ($fg, $bg) = (39, 49);
    while (length) {
      if (s/^\e\[([0-9;]*)m//) {
        my @c = split /;/, ($1 eq "" ? "0" : $1);
        while (@c) {
          my $n = shift @c;
          if ($n == 0) { ($fg, $bg) = (39, 49) }
          elsif (($n >= 30 && $n <= 37) || ($n >= 90 && $n <= 97) || $n == 39) { $fg = $n }
          elsif (($n >= 40 && $n <= 47) || ($n >= 100 && $n <= 107) || $n == 49) { $bg = $n }
          elsif ($n == 38 || $n == 48) { my $k = shift @c; my $v = $k == 5 ? shift @c : join(",", splice(@c, 0, 3)); ($n == 38 ? $fg : $bg) = "$n:$v" }
        }
      } elsif (s/^\e[^a-zA-Z]*[a-zA-Z]//) {
      } elsif (s/^(\X)//) {
        print "$fg $bg\n" unless $1 eq "\n";
      }
    }'
}
# cell_bg SESSION COLUMN ROW / cell_fg SESSION COLUMN ROW
cell_bg() { cell_colours "$1" "$3" | sed -n "$2p" | cut -d' ' -f2; }
cell_fg() { cell_colours "$1" "$3" | sed -n "$2p" | cut -d' ' -f1; }
# expect_colour SESSION fg|bg COLUMN ROW VALUE WHAT: the cell comes to have that colour.
expect_colour() {
  wait_until "$E2E_WAIT" colour_is "$@" || fail "$6: the $2 of column $3, row $4 is $(cell_"$2" "$1" "$3" "$4"), expected $5"
}
colour_is() { [ "$(cell_"$2" "$1" "$3" "$4")" = "$5" ]; }

# The screen row (8 to 32) whose cells in COLUMN have the blue background of a cursor row.
cursor_row() {  # SESSION COLUMN
  local r
  for r in $(seq 8 32); do
    [ "$(cell_bg "$1" "$2" "$r")" = 44 ] && { echo "$r"; return; }
  done
  echo none
}
# The screen row (8 to 32) whose PC pane (columns 1 to 33) shows TEXT, or none.
pc_row_of() {  # SESSION TEXT
  local r
  for r in $(seq 8 32); do
    row "$1" "$r" | cut -c1-33 | grep -qF -- "$2" && { echo "$r"; return; }
  done
  echo none
}
pc_lists() { [ "$(pc_row_of "$1" "$2")" != none ]; }  # SESSION TEXT
# Which frame is highlighted (white lines): pc, image, both or none.
active_frame() {
  local left right
  left=$(cell_fg "$1" 1 5)
  right=$(cell_fg "$1" 52 5)
  case "$left/$right" in
    97/90) echo pc ;;
    90/97) echo image ;;
    97/97) echo both ;;
    *) echo "none($left/$right)" ;;
  esac
}
# expect_value WHAT WANTED COMMAND...: the command comes to print WANTED.
expect_value() {
  local what=$1 wanted=$2
  shift 2
  wait_until "$E2E_WAIT" prints "$wanted" "$@" || fail "$what: $("$@"), expected $wanted"
}
prints() { local wanted=$1; shift; [ "$("$@")" = "$wanted" ]; }

# --- input -------------------------------------------------------------------------------------

keys() { local s=$1; shift; tm send-keys -t "$s" "$@"; }   # SESSION KEY...
type_text() { tm send-keys -t "$1" -l "$2"; }               # SESSION TEXT
# SGR mouse reports: press and release of a button (0 left, 2 right) at a cell, and wheel steps.
hex() { printf '%s' "$1" | od -An -tx1 | tr -s ' \n' '  '; }
click() {  # SESSION COLUMN ROW [BUTTON]
  local b=${4:-0}
  # shellcheck disable=SC2046
  tm send-keys -t "$1" -H $(hex $'\e'"[<$b;$2;$3M") $(hex $'\e'"[<$b;$2;$3m")
}
wheel() {  # SESSION COLUMN ROW DIRECTION(64 up, 65 down)
  # shellcheck disable=SC2046
  tm send-keys -t "$1" -H $(hex $'\e'"[<$4;$2;$3M")
}

# --- orbisdisk-image as a process --------------------------------------------------------------

# pause SECONDS: a sleep of a fraction of a millisecond without starting a process (a read that
# times out).
exec {NEVER}<> <(:)
pause() { read -r -t "$1" -u "$NEVER" _ 2>/dev/null; }
# Microseconds of the fastest of five whole runs of a command.
run_time() {
  local best=1000000 start took
  for _ in 1 2 3 4 5; do
    start=$EPOCHREALTIME
    "$@" >/dev/null 2>&1
    took=$(( (${EPOCHREALTIME/./} - ${start/./}) ))
    [ "$took" -lt "$best" ] && best=$took
  done
  echo "$best"
}
# Sixteen files in in/, NEW.ATR holding them all and OLD.ATR holding the first: what the runs
# that are stopped part-way write over.
make_images() {
  mkdir in out
  for i in $(seq 1 16); do head -c $((3000 + i * 200)) /dev/urandom >"in/FILE$i.BIN"; done
  "$TOOL" create NEW.ATR in/*.BIN >/dev/null || { fail "create does not work at all"; finish; }
  "$TOOL" create OLD.ATR in/FILE1.BIN >/dev/null || { fail "create does not work at all"; finish; }
}
