#!/usr/bin/env bash
# Type-ahead in a real terminal: bursts written to the program's terminal in one go are carried
# out whole and in the order they came. 500 Down keys and a Space in a directory of 600 files mark
# entry 501; Down keys then a click on the image pane give the image side the focus; a click
# followed by a motion report acts where it was released. Usage: input_e2e.sh BUILD_DIR
set -u
. "$(dirname "$0")/e2e_lib.bash"
e2e_init "input end-to-end" "${1:-}"
need tmux
built "$BIN" "$TOOL"

# ".." (entry 1), F001 to F600 (2 to 601), C:; and a second directory with an image at entry 15.
mkdir many image
for i in $(seq -w 1 600); do echo x >"many/F$i"; done
for i in $(seq -w 1 20); do echo x >"image/F$i"; done
echo a >A1 && echo b >A2
"$TOOL" create image/F13A.ATR A1 A2 >/dev/null || fail "the image cannot be made"

status_has() { row_has "$1" 49 "$2"; }
# Writes the bytes to the program's terminal in one go.
burst() {  # session bytes
  # shellcheck disable=SC2046
  tm send-keys -t "$1" -H $(printf '%s' "$2" | od -An -v -tx1)
}
repeat() {  # count text
  local out="" i
  for ((i = 0; i < $1; i++)); do out+=$2; done
  printf '%s' "$out"
}
DOWN=$'\e[B'

keep_server
start many "$WORK/many"
start order "$WORK/image"
start click "$WORK/image"
for s in many order click; do
  wait_until "$E2E_WAIT" screen_has "$s" "│ QUIT │" || fail "$s: the program did not start"
done

# --- 500 Down keys and a Space in one write. ---
burst many "$(repeat 500 "$DOWN") "
if wait_until "$E2E_WAIT" screen_has many "FILES SELECTED: 1 " && wait_until "$E2E_WAIT" screen_has many "║ 1 F500 "; then
  pass "500 Downs and a Space in one write: entry 501 (F500) marked, nothing else"
else
  fail "500 Downs and a Space: $(screen many | grep -E 'FILES SELECTED|║ [ 0-9][0-9] F' | head -3)"
fi

# --- Fourteen Downs onto the image, then a click on the image pane, in one write: the keys first,
# so the image is shown when the click comes and the image side gets the focus (X then refuses
# with the image's message; on the PC side X does nothing). ---
burst order "$(repeat 14 "$DOWN")"$'\e[<0;70;20M\e[<0;70;20m'
if wait_until "$E2E_WAIT" screen_has order "F13A    .ATR (SINGLE)"; then
  keys order x
  if wait_until "$E2E_WAIT" status_has order "NO FILES SELECTED"; then
    pass "14 Downs then a click on the image pane in one write: the click came second and took the focus"
  else
    fail "14 Downs then a click: the image side did not get the focus ($(row order 49))"
  fi
else
  fail "14 Downs then a click: the image is not shown"
fi

# --- Five Downs, a click on the up arrow followed by a motion report and a Space, in one write:
# the click acts where it was released (one entry up, onto F04), not where the mouse went on to. ---
burst click "$(repeat 5 "$DOWN")"$'\e[<0;34;6M\e[<0;34;6m\e[<35;10;20M '
if wait_until "$E2E_WAIT" screen_has click "║ 1 F04 "; then
  pass "a click with a motion report after it in one write acts at its release"
else
  fail "click then motion: $(screen click | grep -E '║ [ 0-9][0-9] F' | head -2)"
fi

for s in many order click; do
  keys "$s" q
  [ "$(wait_exit "$s")" = 0 ] || fail "$s: Q did not end the program"
done

finish
