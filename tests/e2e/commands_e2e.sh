#!/usr/bin/env bash
# The program's whole job at 80 x 50, once from keys only and once from mouse clicks only, in each
# density: mark six of eight files in a chosen order, create IMAGE.ATR, move the originals away
# from outside the program, list the directory again, mark every file of the image and extract
# them: the files come back byte for byte, in the image in the order they were marked.
# Usage: commands_e2e.sh BUILD_DIR [CASE]
# ctest cases: dkeys dmouse skeys smouse ekeys emouse
set -u
. "$(dirname "$0")/e2e_lib.bash"
e2e_init commands_e2e "${1:-}" "${2:-}"
built "$BIN"
keep_server

# The files, in list order after "..": places 2 to 9. A.BIN is empty.
NAMES=(A.BIN B.BIN C.BIN D.BIN E.BIN F.BIN G.BIN H.TXT)
SIZES=(0 100 1000 5000 126 20000 253 777)
ORDER=(F.BIN B.BIN A.BIN H.TXT D.BIN G.BIN)  # the order of marking
place_of() { local i; for i in "${!NAMES[@]}"; do [ "${NAMES[$i]}" = "$1" ] && echo $((i + 2)); done; }

# The cursor from place FROM to place TO by Up and Down.
walk() {  # SESSION FROM TO
  local n=$(($3 - $2)) k
  if [ $n -gt 0 ]; then for k in $(seq $n); do keys "$1" Down; done; fi
  if [ $n -lt 0 ]; then for k in $(seq $((-n))); do keys "$1" Up; done; fi
}
# A wait shown on the status line is ended: by F1 (an unassigned key) or a click on an empty cell.
end_wait() {  # SESSION MODE
  if [ "$2" = keys ]; then keys "$1" F1; else click "$1" 40 45; fi
  settle "$1"
}

run() {  # DENSITY(s, e, d) MODE(keys, mouse)
  local density=$1 mode=$2 s="$1$2" d="$WORK/$1$2" orig="$WORK/orig-$1$2" i at
  mkdir -p "$d" "$orig"
  for i in "${!NAMES[@]}"; do head -c "${SIZES[$i]}" /dev/urandom > "$d/${NAMES[$i]}"; done
  start "$s" "$d"
  expect_row "$s" 49 "ATARI IMAGE FILES FOUND: 0" "$s: the found count"
  end_wait "$s" "$mode"
  # Mark six files in the chosen order.
  at=1
  for name in "${ORDER[@]}"; do
    local to
    to=$(place_of "$name")
    if [ "$mode" = keys ]; then
      walk "$s" $at "$to"
      keys "$s" Enter
    else
      click "$s" 10 $((7 + to)) 2  # a right click on a file's row marks it
    fi
    at=$to
  done
  expect_row "$s" 38 "FILES SELECTED: 6" "$s: six files marked"
  # Create the image.
  if [ "$mode" = keys ]; then
    keys "$s" "$density"
  else
    case $density in s) click "$s" 40 20 ;; e) click "$s" 40 24 ;; d) click "$s" 40 28 ;; esac
  fi
  expect_row "$s" 49 "IMAGE CREATED" "$s: CREATE"
  end_wait "$s" "$mode"
  [ -f "$d/IMAGE.ATR" ] || { fail "$s: no IMAGE.ATR written"; ls "$d"; }
  # The originals go elsewhere, from outside the program; the list is made again.
  for i in "${!NAMES[@]}"; do mv "$d/${NAMES[$i]}" "$orig/"; done
  if [ "$mode" = keys ]; then
    keys "$s" r
  else
    click "$s" 10 8 2                 # into ".." ...
    end_wait "$s" "$mode"
    local here
    here=$(basename "$d" | tr a-z A-Z)
    wait_until "$E2E_WAIT" pc_lists "$s" "$here " || fail "$s: $here is not listed in the parent"
    click "$s" 10 "$(pc_row_of "$s" "$here ")" 2  # ... and back into the directory: a new list
  fi
  expect_row "$s" 49 "ATARI IMAGE FILES FOUND: 1" "$s: the new list"
  end_wait "$s" "$mode"
  row_has "$s" 9 "IMAGE   .ATR" || fail "$s: IMAGE.ATR not listed: $(row "$s" 9)"
  # Onto the image, to the image side, mark all and extract.
  if [ "$mode" = keys ]; then
    keys "$s" Down Right a x
  else
    click "$s" 10 9
    click "$s" 60 20
    click "$s" 40 6
    click "$s" 46 14
  fi
  expect_row "$s" 49 "SELECTED FILES EXTRACTED" "$s: EXTRACT"
  # The order in the image is the order of marking.
  i=8
  for name in "${ORDER[@]}"; do
    local stored="${name%.*}"
    row_matches "$s" $i "^.{52}[ 0-9]{3}$stored +${name#*.}" || fail "$s: image row $i: $(row "$s" $i), expected $name"
    i=$((i + 1))
  done
  for name in "${ORDER[@]}"; do
    cmp -s "$orig/$name" "$d/$name" || fail "$s: $name differs from the original after extraction"
  done
  for name in C.BIN E.BIN; do [ -e "$d/$name" ] && fail "$s: $name was not marked but came back"; done
  end_wait "$s" "$mode"
  if [ "$mode" = keys ]; then keys "$s" q; else click "$s" 42 39; fi
  local status
  status=$(wait_exit "$s")
  [ "$status" = 0 ] || fail "$s: exit status $status"
  tm kill-session -t "$s" >/dev/null 2>&1
}

for density in d s e; do
  for mode in keys mouse; do wants_case "$density$mode" && run $density $mode; done
done
finish
