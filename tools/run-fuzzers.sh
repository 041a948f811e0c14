#!/bin/sh
# run-fuzzers.sh NATIVE_TREE SECONDS: every fuzz target of the tree, each for SECONDS.
set -eu
tree=$1; seconds=$2
here=$(cd "$(dirname "$0")" && pwd)
cd "$tree"
ctest -N -R '^fuzz_' | sed -n 's/.*Test *#[0-9]*: *fuzz_//p' | while read -r name; do
  echo "== $name ($seconds s)"
  cmd=$(ctest -R "^fuzz_${name}\$" -V -N | sed -n 's/.*Test command: //p' | head -n 1)
  # shellcheck disable=SC2086
  set -- $cmd
  fuzzer=$2; shift 3
  "$here/run-fuzzer.sh" "$fuzzer" "$seconds" "$@"
done
