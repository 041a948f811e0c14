#!/bin/sh
# check-bin-contents.sh BIN FILES...: folder BIN holds the FILES and nothing else, but for the
# settings.ini that settings.exe saves beside the programs (make settings). BIN is what a
# user copies to a device, so a test program or a build's leftover there would go with it.
set -eu
bin=$1; shift
status=0
expected=$(mktemp)
trap 'rm -f "$expected"' EXIT
for file in "$@"; do
  [ "$(dirname "$file")" = "$bin" ] || { echo "$file is not in $bin"; status=1; }
  [ -f "$file" ] || { echo "$file is missing"; status=1; }
  basename "$file" >>"$expected"
done
echo settings.ini >>"$expected"
for path in "$bin"/* "$bin"/.[!.]*; do
  [ -e "$path" ] || continue
  grep -qxF "$(basename "$path")" "$expected" ||
    { echo "$path is not one of the files a user copies"; status=1; }
done
[ $status -ne 0 ] || echo "$bin holds only: $(ls -A "$bin" | tr '\n' ' ')"
exit $status
