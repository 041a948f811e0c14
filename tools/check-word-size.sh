#!/bin/sh
# check-word-size.sh OBJDUMP FORMAT PREFIX FILES...: every program and DLL of the tree is
# of the object format FORMAT (pei-i386 for the 32-bit tree), and the programs of its Wine
# prefix run as that word size; a 32-bit program in a 64-bit prefix would run too, so
# passing tests alone do not show that the 32-bit Wine ran them.
set -eu
objdump=$1; format=$2; prefix=$3; shift 3
here=$(cd "$(dirname "$0")" && pwd)
status=0
for file in "$@"; do
  got=$("$objdump" -f "$file" | sed -n 's/.*file format //p')
  [ "$got" = "$format" ] || { echo "$file: $got, not $format"; status=1; }
done
case $format in pei-i386) expected=x86 ;; *) expected=AMD64 ;; esac
# Wine programs' output goes to a file, never a pipe (its services could hold a pipe open).
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$here/wine-run.sh" "$prefix" cmd /c 'echo %PROCESSOR_ARCHITECTURE% %PROCESSOR_ARCHITEW6432%' \
  </dev/null >"$out" 2>&1 || true
got=$(tr -d '\r' <"$out" | tail -n 1)
[ "$got" = "$expected %PROCESSOR_ARCHITEW6432%" ] ||
  { echo "programs in $prefix run as '$got', not as $expected alone"; status=1; }
exit $status
