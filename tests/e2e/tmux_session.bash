# Shared by the end-to-end scripts that drive the program in a tmux server of their own (on the
# socket named in SOCKET): the scratch directory WORK removed at the end with the server, failures
# counted in FAILED, and a poll with a time limit. (Not a test itself: the build runs *.sh only.)

WORK=$(mktemp -d)
FAILED=0
t() { tmux -L "$SOCKET" -f /dev/null "$@"; }
cleanup() { t kill-server >/dev/null 2>&1; rm -rf "$WORK"; }
trap cleanup EXIT
fail() { echo "FAIL: $*"; FAILED=1; }
pass() { echo "ok: $*"; }

wait_until() {  # seconds command...: polls every 50 ms until the command succeeds
  local tries=$(($1 * 20)); shift
  while [ "$tries" -gt 0 ]; do
    if "$@"; then return 0; fi
    sleep 0.05
    tries=$((tries - 1))
  done
  return 1
}
