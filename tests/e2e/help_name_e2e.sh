#!/usr/bin/env bash
# The help screen and the image-name editor at 80 x 50, as a new user tries them: H shows page 1,
# a key shows page 2, a click gives the main screen back as it was; F, "games.atr" and Enter show
# GAMES   .ATR in the FILENAME button, and the next CREATE writes GAMES.ATR.
# Usage: help_name_e2e.sh BUILD_DIR
set -u
. "$(dirname "$0")/e2e_lib.bash"
e2e_init help "${1:-}"
keep_server

D="$WORK/run"
mkdir -p "$D"
echo "hello" > "$D/HELLO.TXT"
start s "$D"
wait_for_row s 49 "ATARI IMAGE FILES FOUND" 5 || fail "no found count: $(row s 49)"
keys s F1
settle s
before=$(tm capture-pane -p -t s -S 4 -E 40 | sed 1d)  # rows 5 to 40: the main screen

keys s h
wait_for_row s 5 "ORBISDISK HELP SYSTEM" 3 || fail "no help title: $(row s 5)"
row s 24 | grep -qF "UP ARROW - move one position up on the directory list" || fail "page 1, line 18: $(row s 24)"
row s 39 | grep -qF "page 1 of 2" || fail "page 1's number: $(row s 39)"
row s 49 | grep -qF "Press any key to continue ..." || fail "the prompt: $(row s 49)"
[ "$(cell_bg s 10 5)" = 44 ] || fail "the title bar is not blue"
[ "$(cell_bg s 10 20)" = 42 ] || fail "the text is not on green"
keys s Space
wait_for_row s 39 "page 2 of 2" 3 || fail "page 2 did not come: $(row s 39)"
row s 8 | grep -qF "USING THE MOUSE" || fail "page 2, line 35: $(row s 8)"
row s 39 | grep -qF "page 2 of 2" || fail "page 2's number: $(row s 39)"
click s 40 45
wait_for_row s 6 "SELECT ALL" 3 || fail "the main screen did not come back: $(row s 6)"
after=$(tm capture-pane -p -t s -S 4 -E 40 | sed 1d)
[ "$before" = "$after" ] || { fail "the main screen is not as it was"; diff <(echo "$before") <(echo "$after") | head -10; }
row s 4 | grep -q '[^ ]' && fail "the directory title is back before a scan: $(row s 4)"

# The name editor.
keys s f
[ "$(cell_fg s 36 30)" = 31 ] || fail "the FILENAME frame is not red while editing: $(cell_fg s 36 30)"
tm send-keys -t s -l "games.atr"
sleep 0.3
row s 32 | grep -qF "│GAMES   .ATR│" || fail "the name while typing: $(row s 32)"
keys s Enter
row s 32 | grep -qF "│GAMES   .ATR│" || fail "the accepted name: $(row s 32)"
[ "$(cell_bg s 37 32)" = 45 ] || fail "the name is not on magenta: $(cell_bg s 37 32)"
[ "$(cell_fg s 36 30)" = 97 ] || fail "the FILENAME frame is not white again: $(cell_fg s 36 30)"
ls "$D" | grep -qi games && fail "the name test left a file behind: $(ls "$D")"
# A blank name is refused.
keys s f Enter
wait_for_row s 49 "INVALID FILE NAME" 2 || fail "no INVALID FILE NAME: $(row s 49)"
tm send-keys -t s -l "games.atr"
keys s Enter
settle s
# The next CREATE writes GAMES.ATR.
keys s Down Enter s
wait_for_row s 49 "IMAGE CREATED" 5 || fail "no IMAGE CREATED: $(row s 49)"
[ -f "$D/GAMES.ATR" ] || fail "GAMES.ATR not written: $(ls "$D")"
[ -f "$D/IMAGE.ATR" ] && fail "IMAGE.ATR written instead"
keys s F1 q
status=$(wait_exit s 5)
[ "$status" = 0 ] || fail "exit status $status"
finish help_name_e2e
