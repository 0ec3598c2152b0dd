#!/bin/sh
# orbisdisk-image create, list and extract of a full single-density image (eight files, 708
# sectors) as whole processes, each beside its floor (bench/image_tool_floor.c: one open, one read
# or write of the image, one close; the files read, a temporary file written and renamed) in the
# same run, taking turns; in an empty directory and in one of 10,000 other entries (long names
# such as file00001.bin), with file names in capitals and in lower case.
# Usage: image_tool_bench.sh [BUILD_DIR] (RUNS=n for the runs of each, 300 by default)
set -eu
BUILD=${1:-build}
RUNS=${RUNS:-300}
TOOL=$(cd "$BUILD" && pwd)/orbisdisk-image
HERE=$(cd "$(dirname "$0")" && pwd)
[ -x "$TOOL" ] || { echo "image_tool_bench: $TOOL is missing" >&2; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
${CC:-cc} -O2 -o "$WORK/floor" "$HERE/image_tool_floor.c"
${CC:-cc} -O2 -o "$WORK/timer" "$HERE/process_timer.c"

# setup DIR NAME: the eight files (7 x 88 sectors and one of 92), named NAME1.BIN to NAME8.BIN
setup() {
  mkdir -p "$1"
  i=1
  while [ $i -le 8 ]; do
    size=11000; [ $i -eq 8 ] && size=11500
    head -c $size /dev/urandom >"$1/$2$i.$3"
    i=$((i + 1))
  done
}
crowd() {
  i=1
  (cd "$1" && while [ $i -le 10000 ]; do : >"file$(printf %05d $i).bin"; i=$((i + 1)); done)
}

# measure DIR BASE EXT: prints "create list extract" lines of tool and floor medians
measure() {
  dir=$1; b=$2; e=$3
  files="$b""1.$e $b""2.$e $b""3.$e $b""4.$e $b""5.$e $b""6.$e $b""7.$e $b""8.$e"
  # shellcheck disable=SC2086
  (cd "$dir" && "$TOOL" create FULL.ATR $files >/dev/null)
  # shellcheck disable=SC2086
  "$WORK/timer" "$RUNS" "$dir" -- "$TOOL" create FULL.ATR $files -- "$WORK/floor" create FLOOR.ATR $files | tr '\n' ' '
  "$WORK/timer" "$RUNS" "$dir" -- "$TOOL" list FULL.ATR -- "$WORK/floor" list FULL.ATR | tr '\n' ' '
  "$WORK/timer" "$RUNS" "$dir" -- "$TOOL" extract FULL.ATR -- "$WORK/floor" extract FULL.ATR . | tr '\n' ' '
  echo
}

echo "orbisdisk-image beside its floors: whole processes, median of $RUNS runs each (fastest in brackets), microseconds"
for names in "F BIN capitals" "game bin lower-case"; do
  set -- $names
  setup "$WORK/empty-$1" "$1" "$2"
  setup "$WORK/crowded-$1" "$1" "$2"
  crowd "$WORK/crowded-$1"
  empty=$(measure "$WORK/empty-$1" "$1" "$2")
  crowded=$(measure "$WORK/crowded-$1" "$1" "$2")
  echo "$empty" "$crowded" | awk -v names="$3" '
    { for (i = 1; i <= NF; ++i) v[i] = $i }
    END {
      split("create list extract", cmd, " ")
      printf "file names in %s:\n", names
      printf "  %-8s %-9s %16s %16s %7s\n", "command", "directory", "tool", "floor", "ratio"
      for (c = 0; c < 3; ++c) for (d = 0; d < 2; ++d) {
        k = d * 12 + c * 4
        printf "  %-8s %-9s %9.0f (%4.0f) %9.0f (%4.0f) %7.2f\n", cmd[c + 1], d ? "10,000" : "empty", v[k + 1], v[k + 2], v[k + 3], v[k + 4], v[k + 1] / v[k + 3]
      }
      for (c = 0; c < 3; ++c) printf "  %s in 10,000 entries / in an empty directory: %.2f\n", cmd[c + 1], v[12 + c * 4 + 1] / v[c * 4 + 1]
    }'
done
