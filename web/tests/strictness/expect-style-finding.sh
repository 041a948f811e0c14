#!/bin/sh
# expect-style-finding.sh CHECK_FORMAT: runs the format check over a tree of web/phpcs.xml
# and one page file at fault, once for an error of PSR-12 (a function's brace on its line)
# and once for a warning (a line over 120 characters), and passes when each run fails
# naming the file.
set -u
web=$(cd "$(dirname "$0")/../.." && pwd)
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
long_line=$(printf "    return '%0130d';" 0)
for fault in brace long-line; do
  rm -rf "$tree/web"
  mkdir -p "$tree/web/include" "$tree/web/soft" "$tree/web/server" "$tree/web/tests/unit" \
    "$tree/web/tests/strictness"
  cp "$web/phpcs.xml" "$tree/web/"
  file="$tree/web/include/at_fault.php"
  printf '<?php\n\ndeclare(strict_types=1);\n\nnamespace Gondrel\\Map;\n\n' >"$file"
  case $fault in
    brace) printf 'function at_fault(): int {\n    return 1;\n}\n' >>"$file" ;;
    long-line) printf 'function at_fault(): string\n{\n%s\n}\n' "$long_line" >>"$file" ;;
  esac
  out=$("$1" "$tree" 2>&1)
  status=$?
  printf '%s\n' "$out"
  if [ $status -eq 0 ]; then
    echo "the format check passed a PHP file with a $fault fault"
    exit 1
  fi
  if ! printf '%s\n' "$out" | grep -q 'include/at_fault\.php'; then
    echo "the format check failed without naming the file with a $fault fault"
    exit 1
  fi
done
echo "the format check fails on each PHP fault, naming the file"
