# Shared by the end-to-end scripts: the real program in a tmux pane of its own, read back as text
# and as colours, driven by keys and by SGR mouse reports. Source it, then call e2e_init.
# (Not a test itself: the build runs tests/e2e/*.sh only.)

# e2e_init NAME BUILD_DIR: BIN is the program, WORK a scratch directory removed at the end; ends
# the script (skipped) where tmux is missing.
e2e_init() {
  BIN="${2:?build directory}/orbisdisk"
  command -v tmux >/dev/null 2>&1 || { echo "SKIP: tmux is not installed"; exit 0; }
  [ -x "$BIN" ] || { echo "FAIL: $BIN not built"; exit 1; }
  BIN="$(cd "$(dirname "$BIN")" && pwd)/$(basename "$BIN")"
  WORK="$(mktemp -d "${TMPDIR:-/tmp}/orbis-e2e-$1.XXXXXX")"
  SOCK="$WORK/tmux.sock"
  trap 'tmux -S "$SOCK" kill-server >/dev/null 2>&1; rm -rf "$WORK"' EXIT INT TERM
}

TERMTYPE=screen
infocmp tmux-256color >/dev/null 2>&1 && TERMTYPE=tmux-256color
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
tm() { tmux -S "$SOCK" "$@"; }

# A session that keeps the server up between the programs' own sessions.
keep_server() { tm -f /dev/null new-session -d -s keeper -x 80 -y 24 "sleep 900" || { echo "FAIL: tmux server does not start"; exit 1; }; }

# start SESSION DIR [ROWS]: the program in DIR, in a pane of 80 columns; its exit status is
# printed in the pane when it ends.
start() {
  tm new-session -d -s "$1" -x 80 -y "${3:-50}" \
    -e "LANG=C.UTF-8" -e "LC_ALL=C.UTF-8" -e "TERM=$TERMTYPE" \
    "cd '$2' && '$BIN'; echo orbis-exit=\$?; sleep 900" \; \
    set-option -t "$1" default-terminal "$TERMTYPE" >/dev/null
}
row() { tm capture-pane -p -t "$1" -S $(($2 - 1)) -E $(($2 - 1)); }
row_e() { tm capture-pane -p -e -t "$1" -S $(($2 - 1)) -E $(($2 - 1)); }
exit_status() { tm capture-pane -p -t "$1" 2>/dev/null | sed -n 's/^orbis-exit=\([0-9]*\).*/\1/p' | head -1; }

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

# The screen row (8 to 32) whose cells in COLUMN have the blue background of a cursor row.
cursor_row() {  # SESSION COLUMN
  local r
  for r in $(seq 8 32); do
    [ "$(cell_bg "$1" "$2" "$r")" = 44 ] && { echo "$r"; return; }
  done
  echo none
}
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

wait_for_row() {  # SESSION ROW TEXT SECONDS
  local deadline=$((SECONDS + $4))
  while [ $SECONDS -le $deadline ]; do
    row "$1" "$2" | grep -qF -- "$3" && return 0
    sleep 0.1
  done
  return 1
}
wait_exit() {  # SESSION SECONDS
  local deadline=$((SECONDS + $2)) status
  while [ $SECONDS -le $deadline ]; do
    status="$(exit_status "$1")"
    [ -n "$status" ] && { echo "$status"; return 0; }
    sleep 0.1
  done
  echo "still running"
  return 1
}
# The program is waiting with an empty status line (any message with a wait is over).
settle() {  # SESSION
  wait_for_row "$1" 49 "STATUS:                                                                :STATUS" 6 || true
  sleep 0.2
}
keys() { local s=$1; shift; tm send-keys -t "$s" "$@"; sleep 0.25; }
# SGR mouse reports: press and release of a button (0 left, 2 right) at a cell, and wheel steps.
hex() { printf '%s' "$1" | od -An -tx1 | tr -s ' \n' '  '; }
click() {  # SESSION COLUMN ROW [BUTTON]
  local b=${4:-0}
  tm send-keys -t "$1" -H $(hex $'\e'"[<$b;$2;$3M") $(hex $'\e'"[<$b;$2;$3m")
  sleep 0.3
}
wheel() {  # SESSION COLUMN ROW DIRECTION(64 up, 65 down)
  tm send-keys -t "$1" -H $(hex $'\e'"[<$4;$2;$3M")
  sleep 0.3
}
finish() {  # NAME
  if [ $failures -ne 0 ]; then
    echo "$1: $failures failure(s)"
    exit 1
  fi
  echo "$1: ok"
}
