#!/usr/bin/env bash
# The built orbisdisk-image killed outright (SIGKILL, which no handler sees) at random moments of
# create over an older image and of extract over older files. After every kill at most one
# temporary file is left (the one of that moment: an earlier one goes at the next run's first
# write in the directory), the image is the older one or the whole new one, and each extracted
# file the older one or the whole entry; a complete run at the end leaves none at all.
# Usage: image_kill_e2e.sh BUILD_DIR [RUNS]
set -u

. "$(dirname "$0")/e2e_lib.bash"
e2e_init "orbisdisk-image killed outright" "${1:-}"
built "$TOOL"
RUNS=${2:-150}
make_images

run() {
  if [ "$1" = create ]; then "$TOOL" create GAMES.ATR in/*.BIN; else "$TOOL" extract NEW.ATR -C out; fi
}
# The same in the background, $! the tool itself (not a subshell around it, which the kill would
# end in its place).
start() {
  if [ "$1" = create ]; then "$TOOL" create GAMES.ATR in/*.BIN >/dev/null 2>&1 &
  else "$TOOL" extract NEW.ATR -C out >/dev/null 2>&1 &
  fi
}

temporaries() { find "$WORK" -name '.orbisdisk-*' | wc -l; }

for what in create extract; do
  span=$(run_time run "$what")
  killed=0 leftover=0
  for r in $(seq 1 "$RUNS"); do
    if [ "$what" = create ]; then cp OLD.ATR GAMES.ATR
    else for f in in/*.BIN; do printf 'older %s' "${f#in/}" >"out/${f#in/}"; done; fi
    start "$what"
    pid=$!
    pause "$(printf '0.%06d' $(((RANDOM * 32768 + RANDOM) % (span + 1))))"
    kill -KILL "$pid" 2>/dev/null
    { wait "$pid"; status=$?; } 2>/dev/null
    case $status in
      0) ;;
      137) killed=$((killed + 1)) ;;
      *) fail "$what run $r: exit status $status" ;;
    esac
    left=$(temporaries)
    [ "$left" -le 1 ] || fail "$what run $r: $left temporary files left"
    [ "$left" -eq 0 ] || leftover=$((leftover + 1))
    if [ "$what" = create ]; then
      cmp -s GAMES.ATR OLD.ATR || cmp -s GAMES.ATR NEW.ATR || fail "$what run $r: the image is neither the older nor the new one"
    else
      for f in in/*.BIN; do
        name=${f#in/}
        printf 'older %s' "$name" | cmp -s - "out/$name" || cmp -s "out/$name" "$f" ||
          fail "$what run $r: out/$name is neither the older file nor the whole entry"
      done
    fi
  done
  run "$what" >/dev/null 2>&1 || fail "$what: a whole run failed"
  [ "$(temporaries)" -eq 0 ] || fail "$what: temporary files left after a whole run: $(find "$WORK" -name '.orbisdisk-*')"
  echo "ok: $what: $RUNS runs over about $span us, $killed killed, $leftover left a file until the next run"
  [ "$killed" -gt 0 ] || fail "$what: no run was killed"
done

finish
