#!/usr/bin/env bash
# The two panes in the real program at 80 x 50 (and a look at 80 x 43), as a new user tries them:
# a directory with sub-directories, plain files and two images; Down, Up, Page Down, End, Home and
# clicks move the highlighted row; the image pane shows each image's files, sector counts and
# start sectors; Enter goes into a sub-directory and ".." comes back onto it; the wheel scrolls;
# the arrows and clicks switch the highlighted frame.
# Usage: panes_e2e.sh BUILD_DIR
set -u
. "$(dirname "$0")/e2e_lib.bash"
e2e_init panes "${1:-}"
FIXTURES="$(cd "$(dirname "$0")/../../.." && pwd)/shared/fixtures"

D="$WORK/run"
mkdir -p "$D/SUB" "$D/OTHER"
echo inner > "$D/SUB/INNER1.TXT"
for i in $(seq -w 1 40); do head -c $((10#$i * 100)) /dev/zero > "$D/FILE$i.BIN"; done
images=no
if [ -f "$FIXTURES/mydos-sd.atr" ] && [ -f "$FIXTURES/dos2-sd-empty-start0.atr" ]; then
  cp "$FIXTURES/mydos-sd.atr" "$D/MYDOS.ATR"
  cp "$FIXTURES/dos2-sd-empty-start0.atr" "$D/EMPTY0.ATR"
  images=yes
else
  echo "SKIP (in part): $FIXTURES is not there, the image checks are left out"
  head -c 92176 /dev/zero > "$D/EMPTY0.ATR"
  head -c 92176 /dev/zero > "$D/MYDOS.ATR"
fi
# The list: "..", OTHER, SUB, EMPTY0.ATR, FILE01.BIN ... FILE40.BIN, MYDOS.ATR, C: (46 entries).

keep_server
start s "$D"
wait_for_row s 49 "ATARI IMAGE FILES FOUND" 5 || fail "no found count: $(row s 49)"
[ "$images" = yes ] && { row s 49 | grep -qF "ATARI IMAGE FILES FOUND: 2" || fail "found count: $(row s 49)"; }
keys s F1  # ends the found count's wait; an unassigned key only redraws
settle s

expect_cursor() {  # WHAT ROW: the highlighted PC row
  local got
  got=$(cursor_row s 5)
  [ "$got" = "$2" ] || fail "$1: highlighted row $got, expected $2 ($(row s "$2"))"
}
expect_cursor "at start" 8
keys s Down Down Down
expect_cursor "three down" 11
row s 11 | grep -qF "EMPTY0  .ATR  92176" || fail "row 11: $(row s 11)"
if [ "$images" = yes ]; then
  row s 4 | grep -qF "EMPTY0  .ATR (SINGLE)" || fail "image title: $(row s 4)"
  row s 8 | grep -qF "F0      BIN     0    0" || fail "an empty entry at sector 0: $(row s 8)"
  row s 9 | grep -qF "F1      BIN     1    4" || fail "image row 9: $(row s 9)"
fi
keys s Up
expect_cursor "one up" 10
keys s End
expect_cursor "End" 32
row s 32 | grep -qF "C:            » DISKDRIVE «" || fail "the last entry: $(row s 32)"
keys s Home
expect_cursor "Home" 8
keys s PPage
expect_cursor "Page Up at the top" 8
keys s NPage
expect_cursor "Page Down" 18
click s 10 20
expect_cursor "a left click on row 20" 20
click s 34 6
expect_cursor "the up arrow" 19
click s 34 32 2
expect_cursor "a right click on the down arrow (last)" 32
click s 34 10
expect_cursor "the track above the thumb (a page up)" 22
row s 22 | grep -qF "FILE32" || fail "a page up from the last entry: $(row s 22)"

# MYDOS.ATR is the next to last entry.
keys s End Up
expect_cursor "onto MYDOS.ATR" 31
if [ "$images" = yes ]; then
  row s 4 | grep -qF "MYDOS   .ATR (SINGLE)" || fail "image title: $(row s 4)"
  n=8
  for want in "F0      BIN     1    4" "F1      BIN     1    5" "F125    BIN     1    6" "F126    BIN     2    7" \
              "F250    BIN     2    9" "F5000   BIN    40   11" "F50000  BIN   400   51"; do
    row s $n | grep -qF "$want" || fail "image row $n: $(row s $n), expected $want"
    n=$((n + 1))
  done
  row s 35 | grep -qF "FILES LISTED: 7" || fail "files listed: $(row s 35)"
  row s 36 | grep -qF "SECTORS USED: 447" || fail "sectors used: $(row s 36)"
  row s 37 | grep -qF "FREE SECTORS: 261" || fail "free sectors: $(row s 37)"
fi

# The focus: arrows and clicks.
[ "$(active_frame s)" = pc ] || fail "the PC frame is not highlighted at first: $(active_frame s)"
if [ "$images" = yes ]; then
  keys s Right
  [ "$(active_frame s)" = image ] || fail "Right arrow: $(active_frame s)"
  [ "$(cursor_row s 56)" = 8 ] || fail "image cursor row: $(cursor_row s 56)"
  keys s Down
  [ "$(cursor_row s 56)" = 9 ] || fail "image cursor after Down: $(cursor_row s 56)"
  keys s Left
  [ "$(active_frame s)" = pc ] || fail "Left arrow: $(active_frame s)"
  click s 60 20
  [ "$(active_frame s)" = image ] || fail "a click on the image pane: $(active_frame s)"
  click s 10 20 2
  [ "$(active_frame s)" = pc ] || fail "a click on the PC pane: $(active_frame s)"
  expect_cursor "the click that only gave the focus" 31
fi

# The wheel over the list: three entries a step.
keys s Home
wheel s 10 12 65
wheel s 10 12 65
expect_cursor "two wheel steps down" 14
wheel s 34 20 64
expect_cursor "a wheel step up over the bar" 11
wheel s 60 20 65
expect_cursor "a wheel step over the inactive pane" 11

# Into SUB and back.
keys s Home Down Down
expect_cursor "onto SUB" 10
keys s Enter
wait_for_row s 4 "\\SUB" 5 || fail "the title after Enter: $(row s 4)"
row s 9 | grep -qF "INNER1  .TXT" || fail "SUB's list: $(row s 9)"
expect_cursor "a new list" 8
keys s F1
settle s
keys s Enter
wait_for_row s 10 "SUB" 5 || fail "back in the parent: $(row s 10)"
row s 4 | grep -qF "\\SUB" && fail "the title still names SUB: $(row s 4)"
expect_cursor "back on SUB" 10
keys s F1
settle s
keys s q
status=$(wait_exit s 5)
[ "$status" = 0 ] || fail "exit status $status"

# 43 rows: the status line on row 42, the rest as at 50 rows.
start small "$D" 43
wait_for_row small 42 "ATARI IMAGE FILES FOUND" 5 || fail "43 rows: no found count on row 42: $(row small 42)"
row small 8 | grep -qF "..            » DIRECTORY «" || fail "43 rows: the list: $(row small 8)"
keys small q
status=$(wait_exit small 5)
[ "$status" = 0 ] || fail "43 rows: exit status $status"

finish panes_e2e
