#!/usr/bin/env bash
# The help screen and the image-name editor at 80 x 50, as a new user tries them: H shows page 1,
# a key shows page 2, a click gives the main screen back as it was; F, "games.atr" and Enter show
# GAMES   .ATR in the FILENAME button, and the next CREATE writes GAMES.ATR.
# Usage: help_name_e2e.sh BUILD_DIR
set -u
. "$(dirname "$0")/e2e_lib.bash"
e2e_init help_name_e2e "${1:-}"
built "$BIN"
keep_server

D="$WORK/run"
mkdir -p "$D"
echo "hello" > "$D/HELLO.TXT"
start s "$D"
expect_row s 49 "ATARI IMAGE FILES FOUND" "the found count"
keys s F1  # ends the found count's wait; an unassigned key only redraws
settle s
main_screen() { tm capture-pane -p -t s -S 4 -E 40 | sed 1d; }  # rows 5 to 40
before=$(main_screen)

keys s h
expect_row s 5 "ORBISDISK HELP SYSTEM" "the help title"
row_has s 24 "UP ARROW - move one position up on the directory list" || fail "page 1, line 18: $(row s 24)"
row_has s 39 "page 1 of 2" || fail "page 1's number: $(row s 39)"
expect_row s 49 "Press any key to continue ..." "the prompt"
[ "$(cell_bg s 10 5)" = 44 ] || fail "the title bar is not blue"
[ "$(cell_bg s 10 20)" = 42 ] || fail "the text is not on green"
keys s Space
expect_row s 39 "page 2 of 2" "page 2"
row_has s 8 "USING THE MOUSE" || fail "page 2, line 35: $(row s 8)"
click s 40 45
expect_row s 6 "SELECT ALL" "the main screen after the help"
same_main_screen() { [ "$(main_screen)" = "$before" ]; }
wait_until "$E2E_WAIT" same_main_screen ||
  { fail "the main screen is not as it was"; diff <(echo "$before") <(main_screen) | head -10; }
expect_row s 4 'C:\' "the directory title after HELP"

# The name editor.
keys s f
expect_colour s fg 36 30 31 "the FILENAME frame while editing"
type_text s "games.atr"
expect_row s 32 "│GAMES   .ATR│" "the name while typing"
keys s Enter
expect_colour s fg 36 30 97 "the FILENAME frame once the name is accepted"
row_has s 32 "│GAMES   .ATR│" || fail "the accepted name: $(row s 32)"
[ "$(cell_bg s 37 32)" = 45 ] || fail "the name is not on magenta: $(cell_bg s 37 32)"
ls "$D" | grep -qi games && fail "the name test left a file behind: $(ls "$D")"
# A blank name is refused.
keys s f Enter
expect_row s 49 "INVALID FILE NAME" "a blank name"
type_text s "games.atr"
keys s Enter
settle s
# The next CREATE writes GAMES.ATR.
keys s Down Enter s
expect_row s 49 "IMAGE CREATED" "CREATE with the new name"
[ -f "$D/GAMES.ATR" ] || fail "GAMES.ATR not written: $(ls "$D")"
[ -f "$D/IMAGE.ATR" ] && fail "IMAGE.ATR written instead"
keys s F1 q
status=$(wait_exit s)
[ "$status" = 0 ] || fail "exit status $status"
finish
