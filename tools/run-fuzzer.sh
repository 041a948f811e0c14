#!/bin/sh
# run-fuzzer.sh FUZZER SECONDS [SEED_DIR_OR_FILE...]: runs one libFuzzer target for a bounded
# time over its seeds. New inputs go to a scratch corpus, never into the seeds.
set -eu
fuzzer=$1; seconds=$2; shift 2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
seeds=$(mktemp -d)
for s in "$@"; do
  if [ -d "$s" ]; then cp -r "$s"/. "$seeds"/ 2>/dev/null || true; else cp "$s" "$seeds"/; fi
done
exec_status=0
"$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
  "$scratch" "$seeds" >"$scratch.log" 2>&1 || exec_status=$?
rm -rf "$seeds"
if [ $exec_status -ne 0 ]; then tail -n 60 "$scratch.log"; rm -f "$scratch.log"; exit $exec_status; fi
grep -E '^#[0-9]+.*DONE|Done [0-9]+ runs' "$scratch.log" | tail -n 1 || true
rm -f "$scratch.log"
