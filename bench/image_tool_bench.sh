#!/bin/sh
# orbisdisk-image as whole processes, each command beside its floor (bench/image_tool_floor.c) in
# the same run, taking turns (bench/process_timer.c: medians, and the median of the ratios of runs
# made back to back):
# - create, list and extract of a full single-density image (eight files, 708 sectors) beside
#   floors that write through a temporary file as the tool does, in an empty directory and in one
#   of 10,000 other entries (long names such as file00001.bin), with file names in capitals and in
#   lower case;
# - extract of 64 files, and of one file of 80,000 bytes, beside the floor that reads the image
#   once and writes each file with one open, one write and one close (and, for reference, the
#   least a safe write can do per file: a look at the name, a temporary file of mode 0600, its
#   mode, the rename), over the files of an earlier run and into an empty directory;
# - add and delete beside the floor that reads the image once and writes it once, through a
#   temporary file renamed over it (the least that keeps an older image whole, as the tool does),
#   and, for reference, one that writes it in place;
# - the system calls of orbisdisk-image --version beside /bin/true (strace -f, when installed).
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
TIMER=$WORK/timer
FLOOR=$WORK/floor

echo "orbisdisk-image beside its floors: whole processes, $RUNS runs each, microseconds"
echo "(median, fastest in brackets; ratio: the median of the ratios of runs made back to back)"
echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"

# setup DIR NAME EXT: the eight files (7 x 88 sectors and one of 92), named NAME1.EXT to NAME8.EXT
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

# measure DIR BASE EXT: "median fastest paired" of tool and floor for create, list and extract
measure() {
  dir=$1; b=$2; e=$3
  files="$b""1.$e $b""2.$e $b""3.$e $b""4.$e $b""5.$e $b""6.$e $b""7.$e $b""8.$e"
  # shellcheck disable=SC2086
  (cd "$dir" && "$TOOL" create FULL.ATR $files >/dev/null)
  # shellcheck disable=SC2086
  "$TIMER" "$RUNS" "$dir" -- "$TOOL" create FULL.ATR $files -- "$FLOOR" create FLOOR.ATR $files | tr '\n' ' '
  "$TIMER" "$RUNS" "$dir" -- "$TOOL" list FULL.ATR -- "$FLOOR" list FULL.ATR | tr '\n' ' '
  "$TIMER" "$RUNS" "$dir" -- "$TOOL" extract FULL.ATR -- "$FLOOR" extract FULL.ATR . | tr '\n' ' '
  echo
}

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
      printf "\nfile names in %s, floors that write through a temporary file:\n", names
      printf "  %-8s %-9s %16s %16s %7s\n", "command", "directory", "tool", "floor", "ratio"
      for (c = 0; c < 3; ++c) for (d = 0; d < 2; ++d) {
        k = d * 18 + c * 6
        printf "  %-8s %-9s %9.0f (%4.0f) %9.0f (%4.0f) %7.2f\n", cmd[c + 1], d ? "10,000" : "empty", v[k + 1], v[k + 2], v[k + 4], v[k + 5], v[k + 6]
      }
      for (c = 0; c < 3; ++c) printf "  %s in 10,000 entries / in an empty directory: %.2f\n", cmd[c + 1], v[18 + c * 6 + 1] / v[c * 6 + 1]
    }'
done

# row LABEL TARGET TIMER-OUTPUT: the tool, the floor, their ratio beside the target, and the
# reference's ratio when there is a third command
row() {
  echo "$3" | tr '\n' ' ' | awk -v label="$1" -v target="$2" '
    { for (i = 1; i <= NF; ++i) v[i] = $i }
    END {
      line = sprintf("  %-34s %7.0f (%4.0f) %7.0f (%4.0f) %6.2f  (target %s)", label, v[1], v[2], v[4], v[5], v[6], target)
      if (NF >= 9) line = line sprintf("  reference %7.0f, tool / it %.2f", v[7], v[9])
      print line
    }'
}

# The images: 64 files of 1,300 bytes (704 sectors), one file of 80,000 bytes (640 sectors), and
# seven of 11,000 bytes with room for an eighth.
mkdir -p "$WORK/x/src" "$WORK/x/out"
i=1
while [ $i -le 64 ]; do head -c 1300 /dev/urandom >"$WORK/x/src/F$i.BIN"; i=$((i + 1)); done
head -c 80000 /dev/urandom >"$WORK/x/src/BIG.BIN"
head -c 11000 /dev/urandom >"$WORK/x/NEW.BIN"
(cd "$WORK/x/src" && "$TOOL" create ../SIXTY4.ATR $(i=1; while [ $i -le 64 ]; do printf 'F%d.BIN ' $i; i=$((i + 1)); done) >/dev/null &&
  "$TOOL" create ../BIG.ATR BIG.BIN >/dev/null)
setup "$WORK/x/seven" S BIN
(cd "$WORK/x/seven" && "$TOOL" create ../SEVEN.ATR S1.BIN S2.BIN S3.BIN S4.BIN S5.BIN S6.BIN S7.BIN >/dev/null)

X=$WORK/x
echo
echo "extract and the commands that change an image in place, beside their floors:"
printf "  %-34s %14s %14s %6s\n" "" "tool" "floor" "ratio"
for image in SIXTY4 BIG; do
  label="extract of 64 files"; target=1.3
  [ $image = BIG ] && label="extract of one file of 80000 bytes" && target=1.2
  "$TOOL" extract "$X/$image.ATR" -C "$X/out" >/dev/null
  row "$label, over the last run's" $target "$("$TIMER" "$RUNS" "$X" -- "$TOOL" extract $image.ATR -C out -- "$FLOOR" extract-direct $image.ATR out -- "$FLOOR" extract-safe $image.ATR out)"
  row "$label, into an empty directory" $target "$("$TIMER" "$RUNS" "$X" --prep 'rm -rf out && mkdir out' -- "$TOOL" extract $image.ATR -C out -- "$FLOOR" extract-direct $image.ATR out -- "$FLOOR" extract-safe $image.ATR out)"
  rm -rf "$X/out" && mkdir "$X/out"
done
row "add of a file of 11000 bytes" 1.2 "$("$TIMER" "$RUNS" "$X" --prep 'cp SEVEN.ATR W.ATR' -- "$TOOL" add W.ATR NEW.BIN -- "$FLOOR" add-safe W.ATR NEW.BIN -- "$FLOOR" add W.ATR NEW.BIN)"
row "delete of one of seven files" 1.2 "$("$TIMER" "$RUNS" "$X" --prep 'cp SEVEN.ATR W.ATR' -- "$TOOL" delete W.ATR S4.BIN -- "$FLOOR" delete-safe W.ATR S4.BIN -- "$FLOOR" delete W.ATR S4.BIN)"
echo "  (reference: for extract the least a safe write can do per file, a temporary file of mode 0600"
echo "   renamed over the name; for add and delete the image written in place)"

echo
if command -v strace >/dev/null 2>&1; then
  calls() { strace -f -c -o "$WORK/strace" "$@" >/dev/null 2>&1 || true; awk '/total/ { print $4 }' "$WORK/strace"; }
  tool=$(calls "$TOOL" --version)
  true_calls=$(calls /bin/true)
  echo "system calls (strace -f -c): orbisdisk-image --version $tool, /bin/true $true_calls: $((tool - true_calls)) more (target: at most 10 more)"
else
  echo "system calls: strace is not installed (Debian package strace)"
fi
row "orbisdisk-image --version" "-" "$("$TIMER" "$RUNS" "$X" -- "$TOOL" --version -- /bin/true)"
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
