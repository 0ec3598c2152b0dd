#!/usr/bin/env bash
# What the built orbisdisk-image gives the files it replaces. Where there are no unnamed files
# (the observer of tests/preload refuses O_TMPFILE with EOPNOTSUPP and records every step of the
# temporary files), each temporary file is 0600 and its writer's from its creation through every
# write, and gets its owner and mode only once all its data is written; nothing changes one by
# its name. As root, in a directory of another user, extract over their 4755 and 0600 files and
# create -f, add and delete over their 4755 and 0600 images leave the files theirs, with their
# modes: never a root-owned set-user-ID file of an image's bytes (with unnamed files and without).
# Usage: replaced_files_e2e.sh BUILD_DIR
set -u

. "$(dirname "$0")/e2e_lib.bash"
e2e_init "replaced files keep their owners and give nobody more" "${1:-}"
built "$TOOL"
OBSERVER=$BUILD/libreplacement_observer.so
[ -f "$OBSERVER" ] || { echo "FAIL: $OBSERVER is missing"; exit 1; }
umask 022
ME=$(id -u)
NOBODY=65534
LOG=$WORK/observed.log

# observed LOG COMMAND...: the command without unnamed files, its temporary files recorded in LOG
# (an absolute path: extract -C changes the directory). orbisdisk-image itself is linked whole
# where it can be, and loads nothing: its twin of the same objects with the shared C library runs
# in its place.
SHARED_TOOL=$BUILD/orbisdisk-image-shared
[ -x "$SHARED_TOOL" ] || { echo "FAIL: $SHARED_TOOL is missing"; exit 1; }
observed() {
  local log=$1
  shift
  [ "$1" = "$TOOL" ] && set -- "$SHARED_TOOL" "${@:2}"
  : >"$log"
  LD_PRELOAD=$OBSERVER ORBIS_OBSERVER_LOG=$log ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 "$@"
}

# check_log WHAT LOG TARGET [OWNER]: the temporary file of TARGET was 0600 and the writer's until
# complete, and got TARGET's mode (and OWNER, when given) only then.
check_log() {
  local what=$1 log=$2 target=$3 owner=${4:-} size mode bad
  size=$(stat -c %s "$target")
  mode=$(printf %04o "$((8#$(stat -c %a "$target")))")
  grep -qx 'tmpfile refused' "$log" || { fail "$what: no open with O_TMPFILE was refused: the observer is not in effect"; return; }
  grep -q '^create ' "$log" || { fail "$what: no temporary file was seen"; return; }
  bad=$(grep -E '^(create|write) ' "$log" | grep -vE " mode 0600 uid $ME( |\$)")
  [ -z "$bad" ] || fail "$what: a temporary file that others could open, or not the writer's: $bad"
  bad=$(awk -v size="$size" -v mode="$mode" '
    /^fchmod / { if ($2 != mode || $4 != size) print }
    /^fchown / { if ($5 != size) print }
    /^by-name / { print }' "$log")
  [ -z "$bad" ] || fail "$what: an owner or mode given before the data was complete ($size bytes, mode $mode), or by name: $bad"
  grep -q "^fchmod " "$log" || fail "$what: the mode was never given"
  if [ -n "$owner" ]; then
    grep -q "^fchown $owner $owner size $size\$" "$log" || fail "$what: the owner was not given back once complete: $(cat "$log")"
  fi
}

mkdir in
head -c 4000 /dev/urandom >in/PROG
head -c 900 /dev/urandom >in/MORE
head -c 300 /dev/urandom >in/EXTRA
"$TOOL" create SRC.ATR in/PROG >/dev/null || { fail "create does not work at all"; finish; }
"$TOOL" create BOTH.ATR in/PROG in/MORE >/dev/null || { fail "create does not work at all"; finish; }

# --- the writer's own files, without unnamed files: 0600 from the creation on.
mkdir own
for m in 600 640; do
  printf old >own/PROG
  chmod "$m" own/PROG
  observed "$LOG" "$TOOL" extract SRC.ATR -C own PROG >/dev/null || fail "extract over a $m file"
  cmp -s own/PROG in/PROG || fail "extract over a $m file: not the entry's bytes"
  [ "$(stat -c %a own/PROG)" = "$m" ] || fail "extract over a $m file: mode $(stat -c %a own/PROG)"
  check_log "extract over a $m file" "$LOG" own/PROG
  cp SRC.ATR own/I.ATR
  chmod "$m" own/I.ATR
  observed "$LOG" "$TOOL" add own/I.ATR in/MORE >/dev/null || fail "add to a $m image"
  [ "$(stat -c %a own/I.ATR)" = "$m" ] || fail "add to a $m image: mode $(stat -c %a own/I.ATR)"
  check_log "add to a $m image" "$LOG" own/I.ATR
done
observed "$LOG" "$TOOL" create own/NEW.ATR in/PROG >/dev/null || fail "create a new image"
[ "$(stat -c %a own/NEW.ATR)" = 644 ] || fail "a new image: mode $(stat -c %a own/NEW.ATR), not 644 (umask 022)"
check_log "create a new image" "$LOG" own/NEW.ATR
[ "$FAILED" = 0 ] && pass "own files without unnamed files: 0600 until complete, then their modes"

# --- as root, another user's files in their directory.
if [ "$ME" != 0 ]; then
  echo "note: not root; the files of another user are left out"
  finish
fi
mkdir theirs
chown "$NOBODY:$NOBODY" theirs
chmod 755 theirs

# theirs NAME MODE [SOURCE]: a file of the user in their directory.
theirs() {
  if [ -n "${3:-}" ]; then cp "$3" "theirs/$1"; else printf old >"theirs/$1"; fi
  chown "$NOBODY:$NOBODY" "theirs/$1"
  chmod "$2" "theirs/$1"
}
# still_theirs WHAT NAME MODE: owned by the user and their group, with MODE.
still_theirs() {
  local got
  got=$(stat -c '%u:%g %a' "theirs/$2")
  [ "$got" = "$NOBODY:$NOBODY $3" ] || fail "$1: $got, not $NOBODY:$NOBODY $3"
}

for way in unnamed observed; do
  run() { if [ "$way" = observed ]; then observed "$LOG" "$@"; else "$@"; fi; }
  for m in 4755 600; do
    what="$way, extract over a $m file"
    theirs PROG "$m"
    run "$TOOL" extract SRC.ATR -C theirs PROG >/dev/null || fail "$what: failed"
    cmp -s theirs/PROG in/PROG || fail "$what: not the entry's bytes"
    still_theirs "$what" PROG "$m"
    [ "$way" = observed ] && check_log "$what" "$LOG" theirs/PROG "$NOBODY"
    for command in "create -f" add delete; do
      what="$way, $command over a $m image"
      theirs IMG.ATR "$m" BOTH.ATR
      case $command in
        "create -f") run "$TOOL" create -f theirs/IMG.ATR in/MORE >/dev/null ;;
        add) run "$TOOL" add theirs/IMG.ATR in/EXTRA >/dev/null ;;
        delete) run "$TOOL" delete theirs/IMG.ATR PROG >/dev/null ;;
      esac || fail "$what: failed"
      cmp -s theirs/IMG.ATR BOTH.ATR && fail "$what: the image did not change"
      still_theirs "$what" IMG.ATR "$m"
      [ "$way" = observed ] && check_log "$what" "$LOG" theirs/IMG.ATR "$NOBODY"
    done
  done
done
[ -z "$(find . -name '.orbisdisk-*')" ] || fail "temporary files left: $(find . -name '.orbisdisk-*')"
[ "$FAILED" = 0 ] && pass "as root over another user's files: theirs, with their modes, with unnamed files and without"
finish
