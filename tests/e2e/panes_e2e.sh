#!/usr/bin/env bash
# The two panes in the real program at 80 x 50 (and a look at 80 x 43), as a new user tries them:
# a directory with sub-directories, plain files and two images; Down, Up, Page Down, End, Home and
# clicks move the highlighted row; the image pane shows each image's files, sector counts and
# start sectors; Enter goes into a sub-directory and ".." comes back onto it; the wheel scrolls;
# the arrows and clicks switch the highlighted frame.
# Usage: panes_e2e.sh BUILD_DIR
set -u
. "$(dirname "$0")/e2e_lib.bash"
e2e_init panes_e2e "${1:-}"
built "$BIN" "$BUILD/orbis_test_images"

D="$WORK/run"
mkdir -p "$D/SUB" "$D/OTHER"
echo inner > "$D/SUB/INNER1.TXT"
for i in $(seq -w 1 40); do head -c $((10#$i * 100)) /dev/zero > "$D/FILE$i.BIN"; done
# Two images as other tools write them: MyDOS's, and DOS 2's with an empty file at sector 0.
mkdir "$WORK/images"
"$BUILD/orbis_test_images" --other-tools "$WORK/images" || { fail "the images of other tools were not written"; finish; }
cp "$WORK/images/mydos-sd.atr" "$D/MYDOS.ATR"
cp "$WORK/images/dos2-sd-empty-start0.atr" "$D/EMPTY0.ATR"
# The list: "..", OTHER, SUB, EMPTY0.ATR, FILE01.BIN ... FILE40.BIN, MYDOS.ATR, C: (46 entries).

keep_server
start s "$D"
expect_row s 49 "ATARI IMAGE FILES FOUND" "the found count"
row_has s 49 "ATARI IMAGE FILES FOUND: 2" || fail "found count: $(row s 49)"
keys s F1  # ends the found count's wait; an unassigned key only redraws
settle s

expect_cursor() { expect_value "$1: the highlighted PC row" "$2" cursor_row s 5; }  # WHAT ROW
expect_frame() { expect_value "$1: the highlighted frame" "$2" active_frame s; }  # WHAT pc|image
expect_cursor "at start" 8
keys s Down Down Down
expect_cursor "three down" 11
row_has s 11 "EMPTY0  .ATR  92176" || fail "row 11: $(row s 11)"
expect_row s 4 "EMPTY0  .ATR (SINGLE)" "the image title"
row_has s 8 "F0      BIN     0    0" || fail "an empty entry at sector 0: $(row s 8)"
row_has s 9 "F1      BIN     1    4" || fail "image row 9: $(row s 9)"
keys s Up
expect_cursor "one up" 10
keys s End
expect_cursor "End" 32
row_has s 32 "C:            » DISKDRIVE «" || fail "the last entry: $(row s 32)"
keys s Home
expect_cursor "Home" 8
keys s PPage
quiet s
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
row_has s 22 "FILE32" || fail "a page up from the last entry: $(row s 22)"

# MYDOS.ATR is the next to last entry.
keys s End Up
expect_cursor "onto MYDOS.ATR" 31
expect_row s 4 "MYDOS   .ATR (SINGLE)" "the image title"
n=8
for want in "F0      BIN     1    4" "F1      BIN     1    5" "F125    BIN     1    6" "F126    BIN     2    7" \
            "F250    BIN     2    9" "F5000   BIN    40   11" "F50000  BIN   400   51"; do
  row_has s $n "$want" || fail "image row $n: $(row s $n), expected $want"
  n=$((n + 1))
done
row_has s 35 "FILES LISTED: 7" || fail "files listed: $(row s 35)"
row_has s 36 "SECTORS USED: 447" || fail "sectors used: $(row s 36)"
row_has s 37 "FREE SECTORS: 261" || fail "free sectors: $(row s 37)"

# The focus: arrows and clicks.
expect_frame "at first" pc
keys s Right
expect_frame "Right arrow" image
[ "$(cursor_row s 56)" = 8 ] || fail "image cursor row: $(cursor_row s 56)"
keys s Down
expect_value "image cursor after Down" 9 cursor_row s 56
keys s Left
expect_frame "Left arrow" pc
click s 60 20
expect_frame "a click on the image pane" image
click s 10 20 2
expect_frame "a click on the PC pane" pc
expect_cursor "the click that only gave the focus" 31

# The wheel over the list: three entries a step.
keys s Home
wheel s 10 12 65
wheel s 10 12 65
expect_cursor "two wheel steps down" 14
wheel s 34 20 64
expect_cursor "a wheel step up over the bar" 11
wheel s 60 20 65
quiet s
expect_cursor "a wheel step over the inactive pane" 11

# Into SUB and back.
keys s Home Down Down
expect_cursor "onto SUB" 10
keys s Enter
expect_row s 4 "\\SUB" "the title after Enter"
expect_row s 9 "INNER1  .TXT" "SUB's list"
expect_cursor "a new list" 8
keys s F1
settle s
keys s Enter
expect_row s 10 "SUB" "back in the parent"
row_has s 4 "\\SUB" && fail "the title still names SUB: $(row s 4)"
expect_cursor "back on SUB" 10
keys s F1
settle s
keys s q
status=$(wait_exit s)
[ "$status" = 0 ] || fail "exit status $status"

# 43 rows: the status line on row 42, the rest as at 50 rows.
start small "$D" 43
expect_row small 42 "ATARI IMAGE FILES FOUND" "43 rows: the found count on row 42"
row_has small 8 "..            » DIRECTORY «" || fail "43 rows: the list: $(row small 8)"
keys small q
status=$(wait_exit small)
[ "$status" = 0 ] || fail "43 rows: exit status $status"

finish
