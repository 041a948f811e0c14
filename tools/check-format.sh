#!/bin/sh
# check-format.sh [SOURCE_DIR]: fails, naming each file, when a C++ file of the project does
# not match .clang-format. `clang-format -i FILE` puts a file right.
set -eu
cd "${1:-$(dirname "$0")/..}"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  files=$(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h')
else
  files=$(find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
fi
status=0
for f in $files; do
  [ -f "$f" ] || continue
  if ! clang-format --dry-run --Werror "$f" 2>/dev/null; then
    echo "not in the house style: $f (clang-format -i $f)"
    status=1
  fi
done
[ $status -eq 0 ] && echo "every C++ file is in the house style"
exit $status
