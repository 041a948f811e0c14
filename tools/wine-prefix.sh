#!/bin/sh
# wine-prefix.sh up PREFIX [null|x11]   create the prefix once, start its wineserver
# wine-prefix.sh down PREFIX            stop its wineserver
#
# The server is started here, detached and with all three standard streams on /dev/null,
# then one throwaway program runs: Wine's background services start with that first
# program and inherit its streams, so they must never see a pipe of a test (ctest reads
# test output through pipes and would wait for their end forever).
set -eu
action=$1
prefix=$2
driver=${3:-null}
here=$(cd "$(dirname "$0")" && pwd)
export WINEPREFIX="$prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
server=/usr/lib/wine/wineserver
wine=/usr/lib/wine/wine64

case "$action" in
up)
  if [ ! -f "$prefix/system.reg" ]; then
    mkdir -p "$prefix"
    setsid "$wine" wineboot -i </dev/null >/dev/null 2>&1
    "$server" -w
  fi
  setsid "$server" -p </dev/null >/dev/null 2>&1 &
  # The server forks into the background; wait until it answers.
  i=0
  until "$here/wine-run.sh" "$prefix" cmd /c exit </dev/null >/dev/null 2>&1; do
    i=$((i + 1)); [ $i -lt 20 ] || { echo "wineserver for $prefix did not come up" >&2; exit 1; }
    sleep 0.5
  done
  "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d "$driver" /f </dev/null >/dev/null 2>&1
  echo "wine prefix $prefix ready ($driver graphics)"
  ;;
down)
  "$server" -k 2>/dev/null || true
  echo "wine prefix $prefix stopped"
  ;;
*)
  echo "usage: $0 up|down PREFIX [null|x11]" >&2; exit 2 ;;
esac
