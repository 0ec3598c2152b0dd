#!/usr/bin/env bash
# A limit on the size of files (ulimit -f) met while extracting ends the program as a full disk
# does: the terminal given back, "Runtime error 101 at ExtractFiles." on standard error and status
# 101, not an end by SIGXFSZ without a word; the older file of the name stays as it was and no
# temporary file is left. Usage: file_size_limit_e2e.sh BUILD_DIR
set -u
. "$(dirname "$0")/e2e_lib.bash"
e2e_init "file size limit" "${1:-}"
built "$BIN" "$TOOL"
keep_server

d=$WORK/dir
mkdir "$d"
head -c 5000 /dev/urandom > "$WORK/BIG.BIN"
"$TOOL" create "$d/IMAGE.ATR" BIG.BIN >/dev/null || { fail "orbisdisk-image create"; finish; }
printf 'older' > "$d/BIG.BIN"

# Five kilobytes to write under a limit of two.
open_pane lim 80 50 "$d" "ulimit -f 2 && '$BIN' 2>'$WORK/err'; echo orbis-exit=\$?; exec sleep 900"
expect_row lim 49 "ATARI IMAGE FILES FOUND: 1" "the found count"
keys lim F1
settle lim
keys lim Down Down  # .., BIG.BIN, IMAGE.ATR
keys lim Right a x
status=$(wait_exit lim)
[ "$status" = 101 ] || fail "status $status, expected 101; stderr: $(cat "$WORK/err")"
grep -qxF "Runtime error 101 at ExtractFiles." "$WORK/err" || fail "stderr: $(cat "$WORK/err")"
[ "$(cat "$d/BIG.BIN")" = older ] || fail "the older BIG.BIN was changed"
leftover=$(find "$d" -name '.orbisdisk-*' | head -1)
[ -z "$leftover" ] || fail "a temporary file was left: $leftover"

finish
