#!/bin/sh
# wine-prefix.sh up PREFIX [null|x11]   create the prefix once, start its wineserver
# wine-prefix.sh graphics PREFIX null|x11  set the graphics driver of a prefix that is up
# wine-prefix.sh down PREFIX            stop its wineserver
#
# With WINEARCH=win32 in the environment, "up" makes a new prefix a 32-bit one (for the
# 32-bit tree); every program of it then runs under the 32-bit loader (wine-run.sh).
#
# The server is started here, detached and with all three standard streams on /dev/null,
# then one throwaway program runs: Wine's background services start with that first
# program and inherit its streams, so they must never see a pipe of a test (ctest reads
# test output through pipes and would wait for their end forever).
set -eu
action=$1
prefix=$2
case $prefix in /*) ;; *) prefix=$PWD/$prefix ;; esac  # Wine takes only an absolute prefix
driver=${3:-null}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine.env"
export WINEPREFIX="$prefix"
export WINEDEBUG="$wine_debug_quiet"
export WINEDLLOVERRIDES="$wine_dll_overrides"
server=$wine_server
wine() { "$here/wine-run.sh" "$prefix" "$@"; }
graphics() { wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d "$1" /f </dev/null >/dev/null 2>&1; }

case "$action" in
up)
  if [ ! -f "$prefix/system.reg" ]; then
    mkdir -p "$prefix"
    setsid "$here/wine-run.sh" "$prefix" wineboot -i </dev/null >/dev/null 2>&1
    "$server" -w
  fi
  # The server forks into the background and its first process ends once the server holds
  # the prefix's lock (status 2: a server runs already). Started in the background instead, a
  # program started next could start a server of its own first, one that ends with it.
  setsid -w "$server" -p </dev/null >/dev/null 2>&1 || true
  i=0
  until "$here/wine-run.sh" "$prefix" cmd /c exit </dev/null >/dev/null 2>&1; do
    i=$((i + 1)); [ $i -lt 20 ] || { echo "wineserver for $prefix did not come up" >&2; exit 1; }
    sleep 0.5
  done
  graphics "$driver" || { echo "the graphics driver of $prefix could not be set" >&2; exit 1; }
  echo "wine prefix $prefix ready ($driver graphics)"
  ;;
graphics)
  graphics "$driver"
  ;;
down)
  # -k gives up waiting after about ten seconds and kills the server; -w waits until it has
  # gone, so that an up right after starts a server of its own, not one that is ending.
  "$server" -k 2>/dev/null || true
  "$server" -w 2>/dev/null || true
  echo "wine prefix $prefix stopped"
  ;;
*)
  echo "usage: $0 up|graphics|down PREFIX [null|x11]" >&2; exit 2 ;;
esac
