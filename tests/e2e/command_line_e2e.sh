#!/usr/bin/env bash
# The command line of orbisdisk: --version and --help, wrong usage (status 2), a DIR that cannot be
# entered (status 1, one printable line on standard error, not a byte to the terminal before it),
# and a DIR the program starts in (its title and its image count, in a tmux pane).
# Usage: command_line_e2e.sh BUILD_DIR
set -u
. "$(dirname "$0")/e2e_lib.bash"
e2e_init "command line" "${1:-}"
built "$BIN"

# run ARGS...: the program without a terminal; sets rc, out and err.
run() {
  "$BIN" "$@" </dev/null >"$WORK/out" 2>"$WORK/err"
  rc=$?
  out=$(cat "$WORK/out")
  err=$(cat "$WORK/err")
}
# Valid UTF-8 holding no control character but newline (nothing below U+0020, no U+007F, no C1).
printable() {
  iconv -f UTF-8 -t UTF-8 "$1" >/dev/null 2>&1 &&
    ! LC_ALL=C grep -qP '[\x00-\x09\x0B-\x1F\x7F]|\xC2[\x80-\x9F]' "$1"
}

VERSION=$(sed -n 's/^project(orbisdisk VERSION \([0-9.]*\).*/\1/p' "$SOURCE/CMakeLists.txt")
run --version
if [ "$rc" = 0 ] && [ "$out" = "orbisdisk $VERSION" ] && [ -z "$err" ]; then pass "--version: orbisdisk $VERSION"
else fail "--version: status $rc, out '$out', err '$err' (expected orbisdisk $VERSION)"; fi
run -V
[ "$rc" = 0 ] && [ "$out" = "orbisdisk $VERSION" ] || fail "-V: status $rc, out '$out'"

run --help
if [ "$rc" = 0 ] && [ "$(head -1 "$WORK/out")" = "usage: orbisdisk [--common-layouts] [DIR]" ] && grep -q "orbisdisk(1)" "$WORK/out" && [ -z "$err" ]; then
  pass "--help: usage on standard output, status 0"
else
  fail "--help: status $rc, first line '$(head -1 "$WORK/out")', err '$err'"
fi

# --help and --version whose output cannot be written: status 1 and the reason, not success.
if [ -w /dev/full ]; then
  for option in --help --version; do
    "$BIN" "$option" </dev/null >/dev/full 2>"$WORK/err"
    rc=$?
    err=$(cat "$WORK/err")
    if [ "$rc" = 1 ] && [ "$err" = "orbisdisk: cannot write the output: no space left on device" ]; then
      pass "$option >/dev/full: status 1 and the reason"
    else
      fail "$option >/dev/full: status $rc, stderr '$err'"
    fi
  done
fi

# Wrong usage: status 2, the reason and the usage on standard error, nothing on standard output.
mkdir "$WORK/one" "$WORK/two" "$WORK/-dash"
while IFS='|' read -r what reason args; do
  # shellcheck disable=SC2086
  run $args
  if [ "$rc" = 2 ] && [ -z "$out" ] && [ "$(head -1 "$WORK/err")" = "orbisdisk: $reason" ] && grep -q "^usage: orbisdisk" "$WORK/err"; then
    pass "$what: status 2, '$reason'"
  else
    fail "$what: status $rc, stderr '$err'"
  fi
done <<EOF
two directories|only one directory may be given|$WORK/one $WORK/two
an unknown option|unknown option --colour|--colour
an unknown short option|unknown option -x|-x
EOF

# A DIR that cannot be entered: status 1, the name and the reason, before any terminal check.
touch "$WORK/plain"
HOSTILE=$WORK/$'no\033]2;owned\a-\xc2\x9b31m-\x9b-dir'
while IFS='|' read -r what dir reason; do
  run "$dir"
  expected="orbisdisk: $dir: $reason"
  if [ "$rc" = 1 ] && [ -z "$out" ] && [ "$err" = "$expected" ]; then pass "$what: '$expected', status 1"
  else fail "$what: status $rc, stderr '$err', expected '$expected'"; fi
done <<EOF
a missing directory|$WORK/missing|no such directory
a missing parent|$WORK/missing/deeper|no such directory
a plain file|$WORK/plain|not a directory
an empty name||no such directory
EOF
run "$HOSTILE"
if [ "$rc" = 1 ] && printable "$WORK/err" && [ "$err" = "orbisdisk: $WORK/no?]2;owned?-?31m-?-dir: no such directory" ]; then
  pass "a hostile DIR name reaches standard error as printable text"
else
  fail "hostile DIR name: status $rc, stderr $(od -c "$WORK/err" | head -3)"
fi
run -- "$WORK/-dash"
if [ "$rc" = 1 ] && [ "$err" = "orbisdisk: needs a terminal" ]; then pass "-- DIR: a DIR beginning with a dash is entered"
else fail "-- DIR: status $rc, stderr '$err'"; fi

if ! command -v tmux >/dev/null 2>&1; then
  echo "note: tmux is not installed; the program was not started in a terminal"
  finish
fi
keep_server

# In a terminal, a DIR that cannot be entered writes its line and nothing else: the screen is
# never taken over. Every byte the program writes to the pane is kept: the program starts once
# the pane's output goes to the file.
open_pane missing 80 50 "$WORK" "until [ -e '$WORK/piped' ]; do sleep 0.05; done; '$BIN' '$WORK/missing'; echo orbis-exit=\$?; exec sleep 60"
tm pipe-pane -o -t missing "cat >'$WORK/missing.bytes'"
: >"$WORK/piped"
if wait_until "$E2E_WAIT" screen_has missing "orbis-exit=1" && screen_has missing "orbisdisk: $WORK/missing: no such directory" &&
   grep -qF "no such directory" "$WORK/missing.bytes" && ! LC_ALL=C grep -q $'\033' "$WORK/missing.bytes"; then
  pass "in a terminal: the message and status 1, no byte that touches the screen"
else
  fail "in a terminal: $(screen missing | grep -v '^$' | head -3); bytes: $(od -c "$WORK/missing.bytes" | head -3)"
fi

# orbisdisk DIR starts in DIR: its name heads the left pane and its image is counted.
mkdir "$WORK/start here" "$WORK/elsewhere"
if [ -x "$TOOL" ] && (cd "$WORK/start here" && printf 'hello' >HELLO.TXT && "$TOOL" create GAMES.ATR HELLO.TXT >/dev/null 2>&1); then
  found="ATARI IMAGE FILES FOUND: 1"
else
  found="ATARI IMAGE FILES FOUND: 0"
  rm -f "$WORK/start here/GAMES.ATR"
fi
open_pane start 80 50 "$WORK/elsewhere" "'$BIN' '../start here'; echo orbis-exit=\$?; exec sleep 60"
if wait_until "$E2E_WAIT" screen_has start "$found" && screen_has start 'STARTH~1'; then
  pass "orbisdisk DIR: started in DIR ($found, title ends in STARTH~1)"
else
  fail "orbisdisk DIR: screen: $(screen start | grep -v '^ *$' | head -4)"
fi
keys start Q
wait_until "$E2E_WAIT" screen_has start "orbis-exit=0" || fail "orbisdisk DIR: Q did not end it with status 0"

finish
