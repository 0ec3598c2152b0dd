#!/usr/bin/env bash
# The built orbisdisk-image as a process: 40 adds to one image at once all take effect (each waits
# for the image's lock); a file size limit (ulimit -f) makes extract stop as on a full disk, with
# the files it wrote reported and the words "file too large", instead of ending by SIGXFSZ; an
# output that cannot be written is a failure; where the locale's character set is not UTF-8 no
# byte outside ASCII is printed, and JSON keeps the names exact, control characters too.
# Usage: image_tool_e2e.sh BUILD_DIR
set -u

. "$(dirname "$0")/e2e_lib.bash"
e2e_init "orbisdisk-image as a process" "${1:-}"
built "$TOOL"

# --- 40 adds at once: every one waits its turn, none is lost.
for i in $(seq 40); do echo "$i" >"f$i.txt"; done
: >e.txt
"$TOOL" create C.ATR e.txt >/dev/null || { fail "create does not work at all"; finish; }
pids=()
for i in $(seq 40); do "$TOOL" add C.ATR "f$i.txt" >"add$i.out" 2>&1 & pids+=($!); done
bad=0
for p in "${pids[@]}"; do wait "$p" || bad=$((bad + 1)); done
entries=$("$TOOL" list --json C.ATR | grep -c '"name"')
if [ "$bad" = 0 ] && [ "$entries" = 41 ] && "$TOOL" check C.ATR >/dev/null; then
  pass "40 adds at once: 41 entries, every add done, the image clean"
else
  fail "40 adds at once: $bad failed, $entries entries: $(cat add*.out | sort | uniq -c | head -5)"
fi
[ -z "$(find . -name '.orbisdisk-*')" ] || fail "temporary files left after the adds"

# --- a file size limit: extract stops as on a full disk and says what it did.
mkdir out
head -c 5000 /dev/urandom >small.bin
head -c 30000 /dev/urandom >large.bin
head -c 900 /dev/urandom >after.bin
"$TOOL" create LIMIT.ATR small.bin large.bin after.bin >/dev/null || fail "create LIMIT.ATR"
(cd out && ulimit -f 20 && "$TOOL" extract ../LIMIT.ATR >../x.out 2>../x.err)
rc=$?
if [ "$rc" = 1 ] && [ "$(cat x.out)" = "extracted SMALL.BIN (5000 bytes)" ] &&
  grep -q "LARGE.BIN: file too large (DOS error 101); not extracted: LARGE.BIN, AFTER.BIN" x.err &&
  cmp -s out/SMALL.BIN small.bin && [ ! -e out/LARGE.BIN ] && [ -z "$(find out -name '.orbisdisk-*')" ]; then
  pass "ulimit -f 20: status 1, SMALL.BIN reported, LARGE.BIN too large, AFTER.BIN named as not extracted"
else
  fail "ulimit -f 20: status $rc, stdout '$(cat x.out)', stderr '$(cat x.err)'"
fi

# --- an output that cannot be written.
if [ -w /dev/full ]; then
  "$TOOL" list C.ATR >/dev/full 2>full.err
  rc=$?
  if [ "$rc" = 1 ] && [ "$(cat full.err)" = "orbisdisk-image: cannot write the output: no space left on device" ]; then
    pass "list >/dev/full: status 1 and the reason"
  else
    fail "list >/dev/full: status $rc, stderr '$(cat full.err)'"
  fi
fi

# --- the locale's character set: UTF-8 prints the letters, anything else ? (JSON: \u escapes).
printf 'umlauts' >"$(printf '\303\244\303\266\303\274.txt')"
"$TOOL" create U.ATR "$(printf '\303\244\303\266\303\274.txt')" >/dev/null || fail "create U.ATR"
utf8=$(LC_ALL=C.UTF-8 "$TOOL" list U.ATR | tail -1)
ascii=$(LC_ALL=C "$TOOL" list U.ATR | tail -1)
json=$(LC_ALL=POSIX "$TOOL" list --json U.ATR)
case $utf8 in "$(printf '\303\204\303\226\303\234.TXT')"*) pass "UTF-8 locale: the name in its letters" ;;
  *) fail "UTF-8 locale: '$utf8'" ;; esac
case $ascii in "???.TXT "*) pass "C locale: the name as ???.TXT" ;; *) fail "C locale: '$ascii'" ;; esac
if printf '%s' "$json" | LC_ALL=C grep -q '[^ -~]'; then
  fail "POSIX locale: JSON holds bytes outside ASCII"
elif printf '%s' "$json" | grep -qi '"name": "\\u00c4\\u00d6\\u00dc.TXT"'; then
  pass "POSIX locale: JSON in ASCII, the name as \\u escapes"
else
  fail "POSIX locale: JSON '$json'"
fi

# --- control characters in a stored name and in the image's path: JSON keeps them, as escapes a
# standard parser reads back to exactly what is stored.
command -v python3 >/dev/null 2>&1 || fail "python3 is not installed (make test installs it)"
if command -v python3 >/dev/null 2>&1; then
  hostile=$(printf 'c\033[2J\a\177\302\205\342\200\256.atr')
  "$TOOL" create "$hostile" e.txt >/dev/null || fail "create an image with control characters in its name"
  # The first entry's name (sector 361, at byte 16 + 360 * 128, the name 5 bytes into the entry).
  printf 'A\033B\001\177   BIN' | dd of="$hostile" bs=1 seek=46101 conv=notrunc 2>/dev/null
  LC_ALL=C.UTF-8 "$TOOL" list --json "$hostile" >hostile.json
  if LC_ALL=C grep -q '[^ -~]' hostile.json; then
    fail "JSON of control characters: a byte that is no printable ASCII: $(od -c hostile.json | head -3)"
  elif python3 -c '
import json, sys
doc = json.load(open("hostile.json"))
sys.exit(0 if doc["image"] == sys.argv[1] and doc["entries"][0]["stored"] == "A\x1bB\x01\x7f   .BIN" else 1)
' "$hostile"; then
    pass "JSON of control characters: a standard parser reads back the path and the stored name exactly"
  else
    fail "JSON of control characters: '$(cat hostile.json)'"
  fi
  case $(LC_ALL=C.UTF-8 "$TOOL" list "$hostile" | tail -1) in '"A?B??   .BIN" '*) ;;
    *) fail "the plain listing of control characters: '$(LC_ALL=C.UTF-8 "$TOOL" list "$hostile" | tail -1)'" ;; esac
fi

finish
