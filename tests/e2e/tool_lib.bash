# Shared by the end-to-end scripts of orbisdisk-image: the built tool, a scratch directory removed
# at the end, failures counted. Source it with the script's usage line set in USAGE.
# (Not a test itself: the build runs tests/e2e/*.sh only.)

BUILD=${1:?usage: $USAGE}
TOOL=$(cd "$BUILD" 2>/dev/null && pwd)/orbisdisk-image
[ -x "$TOOL" ] || { echo "FAIL: $TOOL is missing"; exit 1; }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
FAILED=0
fail() { echo "FAIL: $*"; FAILED=1; }
cd "$WORK" || exit 1

# A sleep of a fraction of a millisecond without starting a process: a read that times out.
exec {NEVER}<> <(:)
pause() { read -r -t "$1" -u "$NEVER" _ 2>/dev/null; }
# Microseconds of the fastest of five whole runs of a command.
run_time() {
  local best=1000000 start took
  for _ in 1 2 3 4 5; do
    start=$EPOCHREALTIME
    "$@" >/dev/null 2>&1
    took=$(( (${EPOCHREALTIME/./} - ${start/./}) ))
    [ "$took" -lt "$best" ] && best=$took
  done
  echo "$best"
}

# Sixteen files in in/, NEW.ATR holding them all and OLD.ATR holding the first: what the runs
# that are stopped part-way write over.
make_images() {
  mkdir in out
  for i in $(seq 1 16); do head -c $((3000 + i * 200)) /dev/urandom >"in/FILE$i.BIN"; done
  "$TOOL" create NEW.ATR in/*.BIN >/dev/null || { fail "create does not work at all"; exit 1; }
  "$TOOL" create OLD.ATR in/FILE1.BIN >/dev/null || { fail "create does not work at all"; exit 1; }
}
