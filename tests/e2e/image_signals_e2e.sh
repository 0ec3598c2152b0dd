#!/usr/bin/env bash
# The built orbisdisk-image ended by a signal at random moments, many times: create over an older
# image and extract over older files, each run killed with SIGTERM, SIGINT, SIGHUP or SIGUSR1
# after a random delay within its run time. After every run no temporary file is left, the image
# is the older one or the whole new one, and each extracted file the older one or the whole entry;
# every entry extract has written, but the one it may have been about to report, is reported on
# standard output (its lines are not held back until the end).
# Usage: image_signals_e2e.sh BUILD_DIR [RUNS]
set -u
set -m  # background jobs in their own process groups, so that SIGINT reaches them

. "$(dirname "$0")/e2e_lib.bash"
e2e_init "orbisdisk-image ended by signals" "${1:-}"
built "$TOOL"
RUNS=${2:-80}
make_images

temporaries() { find "$WORK" -name '.orbisdisk-*' | head -3; }

SIGNALS=(TERM INT HUP USR1)
# kill_run CREATE|EXTRACT MICROSECONDS: one run, killed after the delay; echoes its exit status.
kill_run() {
  if [ "$1" = create ]; then
    "$TOOL" create GAMES.ATR in/*.BIN >/dev/null 2>&1 &
  else
    "$TOOL" extract NEW.ATR -C out >"$WORK/said" 2>/dev/null &
  fi
  local pid=$! delay
  delay=$(printf '0.%06d' "$2")
  pause "$delay"
  kill "-${SIGNALS[RANDOM % ${#SIGNALS[@]}]}" "$pid" 2>/dev/null
  wait "$pid"
  echo $?
}

for what in create extract; do
  if [ "$what" = create ]; then span=$(run_time "$TOOL" create GAMES.ATR in/*.BIN)
  else span=$(run_time "$TOOL" extract NEW.ATR -C out); fi
  killed=0
  for run in $(seq 1 "$RUNS"); do
    if [ "$what" = create ]; then cp OLD.ATR GAMES.ATR
    else for f in in/*.BIN; do printf 'older %s' "${f#in/}" >"out/${f#in/}"; done; fi
    status=$(kill_run "$what" $(((RANDOM * 32768 + RANDOM) % (span + 1))))
    case $status in
      0) ;;
      129|130|138|143) killed=$((killed + 1)) ;;
      *) fail "$what run $run: exit status $status" ;;
    esac
    left=$(temporaries)
    [ -z "$left" ] || { fail "$what run $run: temporary files left: $left"; rm -f "$WORK"/.orbisdisk-* out/.orbisdisk-*; }
    if [ "$what" = create ]; then
      cmp -s GAMES.ATR OLD.ATR || cmp -s GAMES.ATR NEW.ATR || fail "$what run $run: the image is neither the older nor the new one"
    else
      unreported=0
      for f in in/*.BIN; do
        name=${f#in/}
        printf 'older %s' "$name" | cmp -s - "out/$name" || cmp -s "out/$name" "$f" ||
          fail "$what run $run: out/$name is neither the older file nor the whole entry"
        if cmp -s "out/$name" "$f" && ! grep -q "^extracted $name " "$WORK/said"; then unreported=$((unreported + 1)); fi
      done
      [ "$unreported" -le 1 ] || fail "$what run $run: $unreported files written but not reported: $(cat "$WORK/said")"
    fi
  done
  echo "ok: $what: $RUNS runs over about $span us, $killed ended by the signal, $((RUNS - killed)) done first"
  [ "$killed" -gt 0 ] || fail "$what: no run was ended by the signal"
done

finish
