#!/usr/bin/env bash
# The images people have, in the real program at 80 x 50 (and a look at 80 x 43): a folder of
# 183,952- and 133,136-byte images (DOS 2.0D, DOS 2.5, MyDOS), one in the older 184,336-byte
# placement and a MyDOS disk with a sub-directory, built byte by byte as other tools write them
# (orbis_test_images). Each is listed and counted as an image, shows its files in the image pane
# with its density in the title, and EXTRACT writes them byte for byte; the sub-directory shows as
# » SUBDIR « in the directory colour and is never marked. With --common-layouts CREATE ENHANCED
# and CREATE DOUBLE write 133,136- and 183,952-byte images.
# Usage: image_layouts_e2e.sh BUILD_DIR
set -u
. "$(dirname "$0")/e2e_lib.bash"
e2e_init image_layouts_e2e "${1:-}"
built "$BIN" "$TOOL" "$BUILD/orbis_test_images"
D="$WORK/images"
EXPECT="$WORK/expect"
mkdir -p "$D" "$EXPECT"
"$BUILD/orbis_test_images" "$D" "$EXPECT" || { fail "the images could not be made"; finish; }

# The PC cursor onto the row that lists NAME, from the top.
onto() {  # SESSION NAME
  local r k
  r=$(pc_row_of "$1" "$2")
  [ "$r" = none ] && { fail "$2 is not listed"; return 1; }
  keys "$1" Home
  for k in $(seq $((r - 8))); do keys "$1" Down; done
  expect_value "the cursor onto $2" "$r" cursor_row "$1" 5
}
same() {  # FILE...: extracted byte for byte
  local f
  for f in "$@"; do cmp -s "$D/$f" "$EXPECT/$f" || fail "$f is not extracted byte for byte"; done
}
# Every file of the shown image marked and extracted, byte for byte; then the PC side again.
extract_all() {  # SESSION FILE...
  local s=$1
  shift
  keys "$s" Right a x
  expect_row "$s" 49 "SELECTED FILES EXTRACTED" "EXTRACT"
  same "$@"
  keys "$s" F1
  settle "$s"
  keys "$s" Left
  expect_value "the focus back on the PC side" pc active_frame "$s"
}
# The image NAME.ATR under the cursor of session s, its title naming DENSITY.
show() {  # NAME DENSITY
  local padded
  padded=$(printf '%-8s.ATR' "$1")
  onto s "$padded"
  expect_row s 4 "$padded ($2)" "the title of $1.ATR"
}

keep_server
start s "$D"
expect_row s 49 "ATARI IMAGE FILES FOUND: 5" "the five images counted"
keys s F1
settle s
for name in DOS25 DOUBLE MYDOS OLDER SUBS; do
  r=$(pc_row_of s "$(printf '%-8s.ATR' "$name")")
  [ "$r" != none ] && [ "$(cell_fg s 6 "$r")" = 91 ] || fail "$name.ATR is not listed in the image colour"
done

show DOUBLE DOUBLE
row_has s 8 "A       BIN     3    4" || fail "DOUBLE.ATR first file: $(row s 8)"
row_has s 9 "ACROSS  DAT     3  358" || fail "DOUBLE.ATR second file: $(row s 9)"
extract_all s A.BIN ACROSS.DAT
show DOS25 ENHANCED
row_has s 9 "HIGH    DAT     5  718" || fail "DOS25.ATR file above 719: $(row s 9)"
row_has s 37 "FREE SECTORS: 1002" || fail "DOS25.ATR free sectors with the second VTOC's: $(row s 37)"
extract_all s LOW.BIN HIGH.DAT
show MYDOS ENHANCED
extract_all s TOP.DAT
show OLDER DOUBLE
extract_all s OLD.BIN LAST.BIN

show SUBS SINGLE
row_has s 9 "GAMES       » SUBDIR «" || fail "the sub-directory row: $(row s 9)"
[ "$(cell_fg s 57 9)" = 96 ] || fail "the sub-directory is not in the directory colour: $(cell_fg s 57 9)"
keys s Right
expect_value "the focus on the image" image active_frame s
keys s Down Space
expect_value "Space on the sub-directory moves on" 10 cursor_row s 57
row s 9 | cut -c53-56 | grep -q '[0-9]' && fail "Space marked the sub-directory: $(row s 9)"
keys s Up Enter
quiet s
row s 9 | cut -c53-56 | grep -q '[0-9]' && fail "Enter marked the sub-directory: $(row s 9)"
keys s a
expect_row s 39 "FILES SELECTED: 2" "SELECT ALL marks the files only"
keys s x
expect_row s 49 "SELECTED FILES EXTRACTED" "EXTRACT of SUBS.ATR"
same README.TXT Z.BIN
{ [ -e "$D/GAMES" ] || [ -e "$D/PAC.COM" ]; } && fail "the sub-directory was extracted from the screen"
keys s F1
settle s
keys s q
[ "$(wait_exit s)" = 0 ] || fail "the program did not end with status 0"

# 43 rows: the same images, the status line on row 42.
start small "$D" 43
expect_row small 42 "ATARI IMAGE FILES FOUND: 5" "43 rows: the found count"
keys small F1
settle small 42
onto small "DOS25   .ATR"
expect_row small 4 "DOS25   .ATR (ENHANCED)" "43 rows: the title of DOS25.ATR"
row_has small 8 "LOW     BIN     3    4" || fail "43 rows: DOS25.ATR first file: $(row small 8)"
keys small q

# --common-layouts: CREATE ENHANCED and CREATE DOUBLE write the layouts other tools read.
C="$WORK/create"
mkdir -p "$C"
head -c 40000 /dev/urandom >"$C/DATA.BIN"
open_pane common 80 50 "$C" "'$BIN' --common-layouts; echo orbis-exit=\$?; exec sleep 900"
expect_row common 49 "ATARI IMAGE FILES FOUND: 0" "--common-layouts: the start"
keys common F1
settle common
keys common Down Enter e
expect_row common 49 "IMAGE CREATED" "--common-layouts: CREATE ENHANCED"
[ "$(stat -c %s "$C/IMAGE.ATR" 2>/dev/null)" = 133136 ] || fail "CREATE ENHANCED wrote $(stat -c %s "$C/IMAGE.ATR" 2>/dev/null) bytes"
mv "$C/IMAGE.ATR" "$C/ENH.ATR"
keys common F1
settle common
keys common d
expect_row common 49 "IMAGE CREATED" "--common-layouts: CREATE DOUBLE"
[ "$(stat -c %s "$C/IMAGE.ATR" 2>/dev/null)" = 183952 ] || fail "CREATE DOUBLE wrote $(stat -c %s "$C/IMAGE.ATR" 2>/dev/null) bytes"
keys common F1
settle common
keys common q
for image in ENH.ATR IMAGE.ATR; do
  "$TOOL" check "$C/$image" >/dev/null || fail "$image does not check clean: $("$TOOL" check "$C/$image")"
  mkdir -p "$C/out-$image"
  { "$TOOL" extract "$C/$image" -C "$C/out-$image" >/dev/null && cmp -s "$C/out-$image/DATA.BIN" "$C/DATA.BIN"; } ||
    fail "$image: DATA.BIN is not as it was"
done
finish
