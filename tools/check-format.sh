#!/bin/sh
# check-format.sh [SOURCE_DIR]: fails, naming each file, when a C++ file of the project does
# not match .clang-format (`clang-format -i FILE` puts a file right), names an integer type
# without std::, takes a Win32 lock or a void* context callback, a PHP file of the map page
# breaks web/phpcs.xml, or a Python file is not as black lays it out or has what flake8
# finds (.flake8). Braces around every body, which clang-format cannot check, are
# tools/check-braces.sh's.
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
# One spelling of the standard integer types: std::size_t, std::uint32_t and their kin, as
# <cstddef> and <cstdint> declare them (the platform's own types, DWORD and the like, stay).
bare='(^|[^:_[:alnum:]])(size_t|u?int(8|16|32|64)_t|ptrdiff_t|u?intptr_t)([^_[:alnum:]]|$)'
# shellcheck disable=SC2086  # $files is a list of names on purpose
if grep -nE "$bare" $files; then
  echo "the types above are spelt std::size_t, std::uint32_t and so on in this project"
  status=1
fi
# One lock type, std::mutex (with std::lock_guard or std::unique_lock), and one callback
# style: a lambda passed as a FunctionRef (common/function_ref.h), not a function pointer
# taking a void* context beside it. Pointers that the Win32 API prescribes (thread and
# window procedures) are spelt with its own types and do not match.
# shellcheck disable=SC2086
if grep -nE 'SRWLOCK|SRWLock|CRITICAL_SECTION|CriticalSection' $files; then
  echo "the locks above are std::mutex in this project"
  status=1
fi
# FunctionRef itself keeps such a pointer, the one place that does.
callers=$(printf '%s\n' "$files" | grep -v 'common/function_ref\.h$')
# shellcheck disable=SC2086
if grep -nE '\(\s*\*\s*[_[:alnum:]]*\s*\)\s*\(\s*(const\s+)?void\s*\*' $callers; then
  echo "the callbacks above are FunctionRef lambdas in this project (common/function_ref.h)"
  status=1
fi
[ $status -eq 0 ] && echo "every C++ file is in the house style"
# The map page's PHP: PSR-12 over the files that web/phpcs.xml names, a warning as much a
# fault as an error.
if phpcs -q --standard=web/phpcs.xml --report=emacs; then
  echo "every PHP file is in the house style"
else
  echo "PHP not in the house style (phpcbf --standard=web/phpcs.xml puts right what it can)"
  status=1
fi
# The Python: the launcher, the tests, the tools and the map page's server.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  python=$(git ls-files --cached --others --exclude-standard -- '*.py')
else
  python=$(find . -path ./build -prune -o -name '*.py' -print)
fi
# shellcheck disable=SC2086
if black --quiet --check --line-length 100 $python && flake8 $python; then
  echo "every Python file is in the house style"
else
  echo "Python not in the house style (black --line-length 100 FILE lays a file out)"
  status=1
fi
exit $status
