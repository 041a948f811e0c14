#!/bin/sh
# expect-failed-run.sh NAME: runs testNAME of StrictnessTest.php alone under phpunit.xml and
# passes when that run fails on the one test it counted (not for want of a test, not by a
# crash of PHP).
cd "$(dirname "$0")/../.." || exit 1
out=$(phpunit -c phpunit.xml --filter "test$1\$" tests/strictness/StrictnessTest.php)
status=$?
printf '%s\n' "$out"
case $status in
  1 | 2) ;;
  *) echo "phpunit ended with $status, not with a failed run"; exit 1 ;;
esac
if ! printf '%s\n' "$out" | grep -q '^Tests: 1, '; then
  echo "the run did not count test$1 alone"
  exit 1
fi
echo "phpunit.xml fails the run on test$1"
