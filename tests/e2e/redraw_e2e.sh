#!/usr/bin/env bash
# The screen in a real terminal follows its size and is drawn whole. For each state (the PC list
# with marks and an image shown, the image side active, both help pages, the name editor with a
# name half typed) a program resized 80x50 -> 80x45 -> 80x43 -> 80x50, and one resized 80x43 ->
# 80x50, show every cell (character and colours) and the cursor as a program started at that size
# in the same state. Then the fixes of the redraw: each pane's thumb where it belongs whichever
# side is active, the directory title back after HELP, a grey CREATE SINGLE saying why, and no
# mouse pointer before the terminal has reported one. Usage: redraw_e2e.sh BUILD_DIR
set -u
. "$(dirname "$0")/e2e_lib.bash"
e2e_init "redraw end-to-end" "${1:-}"
need tmux perl
built "$BIN" "$TOOL"

# "..", BIG (2: more than single density holds), F01 to F20 (3 to 22), F20A.ATR (23), F21 to F40, C:.
D="$WORK/run"
mkdir "$D"
head -c 100000 /dev/zero >"$D/BIG"
for i in $(seq -w 1 40); do echo x >"$D/F$i"; done
for i in 1 2 3 4; do echo "$i" >"$WORK/A$i"; done
"$TOOL" create "$D/F20A.ATR" "$WORK/A1" "$WORK/A2" "$WORK/A3" "$WORK/A4" >/dev/null || fail "the image cannot be made"

keep_server
# The program's rows as the terminal shows them, colours included, and the cursor if it is shown.
shown() {  # session rows
  tm capture-pane -p -e -t "$1" -S 0 -E $(($2 - 1)) 2>/dev/null
  local cursor
  cursor=$(tm display-message -p -t "$1" '#{cursor_flag} #{cursor_x} #{cursor_y}' 2>/dev/null)
  [ "${cursor%% *}" = 1 ] && echo "cursor $cursor" || echo "no cursor"
}
same() { [ "$(shown "$1" "$3")" = "$(shown "$2" "$3")" ]; }  # session reference rows
# The terminal rows below the program's are empty.
empty_below() {  # session from-row to-row
  [ -z "$(tm capture-pane -p -t "$1" -S $(($2 - 1)) -E $(($3 - 1)) | tr -d ' \n')" ]
}
compare() {  # what session reference rows
  if wait_until "$E2E_WAIT" same "$2" "$3" "$4"; then
    pass "$1"
  else
    fail "$1: first difference: $(diff <(shown "$2" "$4" | sed 's/\x1b\[[0-9;]*m//g') \
      <(shown "$3" "$4" | sed 's/\x1b\[[0-9;]*m//g') | head -3 | tr '\n' '|')"
  fi
}
resize() { tm resize-window -t "$1" -x 80 -y "$2"; }
# The characters of a column from row 8 to row 30 (a scroll bar's track).
track() {  # session column
  tm capture-pane -p -t "$1" -S 7 -E 29 | perl -CS -ne "print substr(\$_, $(($2 - 1)), 1)"
}
one_thumb() { [ "$(track "$1" "$2" | tr -cd '■' | wc -m)" = 1 ]; }

LIST="Down Space Down Down Space Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down"
# Each state: its name, what it shows once its keys are done, and its keys after those of the list
# (BIG and F03 marked, the PC cursor on F20A.ATR).
declare -A KEYS DONE
STATES=""
while IFS='|' read -r state done keys; do
  STATES+=" $state"
  KEYS[$state]="$LIST $keys"
  DONE[$state]=$done
done <<'TABLE'
list|FILES SELECTED: 2 |
image|FILES SELECTED: 1|Right Down Space
help1|page 1 of 2|H
help2|page 2 of 2|H x
editor|GAM     .   |F g a m .
TABLE
for state in $STATES; do
  start "$state-43" "$D" 43; start "$state-50" "$D" 50; start "$state-big" "$D" 50; start "$state-small" "$D" 43
done
for state in $STATES; do
  for size in 43 50 big small; do
    s="$state-$size"
    wait_until "$E2E_WAIT" screen_has "$s" "│ QUIT │" || fail "$s: the program did not start"
    # shellcheck disable=SC2086  # the keys are words
    tm send-keys -t "$s" ${KEYS[$state]}
  done
done
for state in $STATES; do
  for size in 43 50 big small; do
    wait_until "$E2E_WAIT" screen_has "$state-$size" "${DONE[$state]}" || fail "$state-$size: the keys did not lead to '${DONE[$state]}'"
  done
done

for state in $STATES; do
  compare "$state: started at 80x50" "$state-big" "$state-50" 50
  resize "$state-big" 45
  compare "$state: 80x50 to 80x45, the 43-row screen" "$state-big" "$state-43" 43
  empty_below "$state-big" 44 45 || fail "$state: at 80x45 rows 44 and 45 are not empty"
  resize "$state-big" 43
  compare "$state: 80x45 to 80x43" "$state-big" "$state-43" 43
  resize "$state-big" 50
  compare "$state: 80x43 to 80x50" "$state-big" "$state-50" 50
  compare "$state: started at 80x43" "$state-small" "$state-43" 43
  resize "$state-small" 50
  compare "$state: 80x43 to 80x50" "$state-small" "$state-50" 50
done

# The image side active: the PC pane's thumb is still on its track, one cell of it.
if one_thumb image-50 34 && one_thumb image-50 79; then pass "image side active: both thumbs shown"
else fail "image side active: PC track '$(track image-50 34)', image track '$(track image-50 79)'"; fi
keys image-50 Left
if wait_until "$E2E_WAIT" one_thumb image-50 79 && one_thumb image-50 34; then pass "PC side again: both thumbs shown"
else fail "PC side again: PC track '$(track image-50 34)', image track '$(track image-50 79)'"; fi

# After HELP the directory title is back on row 4 with the rest of the main screen.
keys help2-50 x
if wait_until "$E2E_WAIT" screen_has help2-50 "C:\\"; then pass "after HELP: the directory title is drawn again"
else fail "after HELP: row 4 is '$(tm capture-pane -p -t help2-50 -S 3 -E 3)'"; fi

# CREATE SINGLE grey with BIG marked: it says why, blinking yellow on red.
keys list-50 s
if wait_until "$E2E_WAIT" screen_has list-50 "TOO BIG FOR SINGLE DENSITY" &&
  tm capture-pane -p -e -t list-50 -S 48 -E 48 | grep -qE $'\e\\[5m(\e\\[[0-9;]*m)*TOO BIG FOR SINGLE DENSITY'; then
  pass "S with CREATE SINGLE grey: TOO BIG FOR SINGLE DENSITY, blinking"
else
  fail "S with CREATE SINGLE grey: $(tm capture-pane -p -e -t list-50 -S 48 -E 48 | cat -v)"
fi

# No pointer before the terminal has reported a position: the screen of a program that has had
# no mouse report is that of one whose pointer was sent to the bottom-right corner, but there.
start nopointer "$D"
start pointer "$D"
for s in nopointer pointer; do wait_until "$E2E_WAIT" screen_has "$s" "│ QUIT │" || fail "$s: the program did not start"; done
tm send-keys -t pointer -H $(printf '\033[<35;80;50M' | od -An -tx1)
corner_differs() { [ "$(tm capture-pane -p -e -t nopointer -S 49 -E 49)" != "$(tm capture-pane -p -e -t pointer -S 49 -E 49)" ]; }
middle_same() { [ "$(tm capture-pane -p -e -t nopointer -S 0 -E 47)" = "$(tm capture-pane -p -e -t pointer -S 0 -E 47)" ]; }
if wait_until "$E2E_WAIT" corner_differs && wait_until "$E2E_WAIT" middle_same; then
  pass "the pointer is drawn where the terminal reported it, and not before"
else
  fail "the pointer: drawn before any report, or not where reported"
fi

finish
