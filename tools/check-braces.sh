#!/bin/sh
# check-braces.sh BUILD_DIR [SOURCE_DIR] [--fix]: fails, naming each place, when the body of
# an if, else, for, while or do in a project file that BUILD_DIR compiles is not in braces
# (clang-format cannot insert them; clang-tidy's readability-braces-around-statements, set
# up in .clang-tidy, can). It reads BUILD_DIR/compile_commands.json, so each tree checks
# the files it builds, the Win32-only ones included, and the headers they include; --fix
# puts the braces in, then clang-format -i lays them out.
set -eu
build=$(cd "$1" && pwd)
source=$(cd "${2:-$(dirname "$0")/..}" && pwd)
fix=
[ "${3:-}" = --fix ] && fix=-fix
if [ ! -f "$build/compile_commands.json" ]; then
  echo "no $build/compile_commands.json: configure that tree first" >&2
  exit 1
fi
# The project's own folders: its sources and the headers among them, never the build trees
# or third-party code (googletest, nlohmann) that the translation units also read.
folders=$(cd "$source" && git ls-files -- '*.cpp' '*.h' | sed -n 's|/.*||p' | sort -u |
  grep -v '^build$' | paste -sd '|')
# clang finds the mingw-w64 headers by itself, but not the C++ library of the cross g++
# that the win trees' commands name: its search folders are handed over as they stand.
compiler=$(sed -n 's/^ *"command": "\([^ ]*g++[^ ]*\) .*/\1/p' "$build/compile_commands.json" | head -n 1)
extra=
case "$compiler" in
*mingw32-g++*)
  for dir in $("$compiler" -E -x c++ -v - </dev/null 2>&1 |
    sed -n '/^#include <...>/,/^End of search list/s|^ \(.*/c++.*\)|\1|p'); do
    extra="$extra -extra-arg-before=-isystem$dir"
  done
  ;;
esac
# shellcheck disable=SC2086  # $extra is a list of words on purpose
if run-clang-tidy -quiet $fix -j "${JOBS:-$(nproc)}" -p "$build" \
  -header-filter "^$source/($folders)/" $extra "^$source/($folders)/.*\\.cpp$" >"$build/braces.log" 2>&1
then
  echo "every if, else, for, while and do body in $build is in braces"
  exit 0
fi
if [ -n "$fix" ]; then
  echo "braces put in where they were missing; tools/check-format.sh names the files that" \
    "clang-format -i should lay out now"
  exit 0
fi
sed 's/\x1b\[[0-9;]*m//g' "$build/braces.log" | grep -E '(warning|error): ' | sort -u
echo "bodies without braces (or files clang-tidy could not read) in $build: see $build/braces.log;" \
  "tools/check-braces.sh $1 $source --fix puts the braces in"
exit 1
