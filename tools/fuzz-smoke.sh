#!/bin/sh
# Runs every fuzz target briefly from its seed corpus; any crash, hang or sanitizer report fails.
dir=$1; seconds=${2:-15}
status=0
for target in "$dir"/*_fuzz; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus=$(mktemp -d)
  seeds="fuzz/seeds/${name%_fuzz}"
  [ -d "$seeds" ] && cp "$seeds"/* "$corpus"/ 2>/dev/null
  echo "fuzz smoke: $name for ${seconds}s"
  if ! "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 "$corpus" >"$corpus.log" 2>&1; then
    tail -n 40 "$corpus.log"; status=1
  fi
  rm -rf "$corpus" "$corpus.log"
done
[ $status -eq 0 ] && echo "fuzz smoke: no crash"
exit $status
