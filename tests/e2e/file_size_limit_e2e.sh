#!/usr/bin/env bash
# A limit on the size of files (ulimit -f) met while extracting ends the program as a full disk
# does: the terminal given back, "Runtime error 101 at ExtractFiles." on standard error and status
# 101, not an end by SIGXFSZ without a word; the older file of the name stays as it was and no
# temporary file is left. Usage: file_size_limit_e2e.sh BUILD_DIR
set -u
. "$(dirname "$0")/e2e_lib.bash"
e2e_init sizelimit "${1:-}"
keep_server
TOOL=$(dirname "$BIN")/orbisdisk-image

d=$WORK/dir
mkdir "$d"
head -c 5000 /dev/urandom > "$WORK/BIG.BIN"
(cd "$WORK" && "$TOOL" create "$d/IMAGE.ATR" BIG.BIN >/dev/null) || { echo "FAIL: orbisdisk-image create"; exit 1; }
printf 'older' > "$d/BIG.BIN"

# Five kilobytes to write under a limit of two.
tm new-session -d -s lim -x 80 -y 50 -e "LANG=C.UTF-8" -e "LC_ALL=C.UTF-8" -e "TERM=$TERMTYPE" \
  "cd '$d' && ulimit -f 2 && '$BIN' 2>'$WORK/err'; echo orbis-exit=\$?; sleep 900"
wait_for_row lim 49 "ATARI IMAGE FILES FOUND: 1" 5 || fail "no found count: $(row lim 49)"
settle lim
keys lim Down Down  # .., BIG.BIN, IMAGE.ATR
keys lim Right a
keys lim x
status=$(wait_exit lim 10)
[ "$status" = 101 ] || fail "status $status, expected 101; stderr: $(cat "$WORK/err")"
grep -qxF "Runtime error 101 at ExtractFiles." "$WORK/err" || fail "stderr: $(cat "$WORK/err")"
[ "$(cat "$d/BIG.BIN")" = older ] || fail "the older BIG.BIN was changed"
leftover=$(find "$d" -name '.orbisdisk-*' | head -1)
[ -z "$leftover" ] || fail "a temporary file was left: $leftover"

finish "file size limit"
