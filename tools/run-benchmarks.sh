#!/bin/sh
# run-benchmarks.sh NATIVE_TREE: runs every benchmark of the tree.
set -eu
tree=$1
for b in "$tree"/bench/*_bench; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_counters_tabular=true
done
