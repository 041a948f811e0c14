#!/bin/sh
# demo.sh WIN_TREE [serial|api]: one run of the launcher (bin/gondrel), as a user runs it, on
# a replayed real recording, with the tree's programs in the tree's Wine prefix.
#
# serial: `gondrel --replay`, which plays the recording at 4800-baud pace as a receiver on
# a COM port of the prefix. api: a private gpsd (gpsfake) plays it, and `gondrel --gpsd`
# has Gondrel ask it through gpsapi.dll. With DISPLAY set Gondrel runs in a real window and
# what it copies stays on the desktop clipboard; otherwise the launcher runs it headless and
# answers its message. Either way the launcher prints what Gondrel copied on standard
# output, and this script says what it runs on standard error.
# GONDREL_DEMO_LINK=1 copies the map link instead of the coordinates, and opens it in the
# desktop's browser when there is a display.
set -eu
[ $# -ge 1 ] || { echo "usage: $0 WIN_TREE [serial|api]" >&2; exit 2; }
tree=$(cd "$1" && pwd)
source=${2:-serial}
here=$(cd "$(dirname "$0")" && pwd)
recording=$(cd "$here/../samples/nmea" && pwd)/st-teseo-liv3f.log

for need in "$tree/bin/gondrel.exe" "$tree/tools/windriver.exe"; do
  [ -f "$need" ] || { echo "demo: $need is missing; build the win tree first (make win)" >&2; exit 1; }
done
export GONDREL_PROGRAMS="$tree/bin" GONDREL_PREFIX="$tree/wineprefix"

copy=--coordinates
if [ "${GONDREL_DEMO_LINK:-}" = 1 ]; then
  copy=--map-type=normal
  [ -n "${DISPLAY:-}" ] && copy="$copy --open"
fi

case $source in
serial)
  echo "demo: gondrel --replay $recording $copy" >&2
  status=0
  "$here/../bin/gondrel" --replay "$recording" $copy || status=$?
  ;;
api)
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  # gpsfake plays the recording from its own start, a sentence every 3 s: the recording's
  # first position (its third line) comes some 9 s later, once Gondrel is asking gpsd. At
  # 0.5 s a sentence it came within 2 s, and a Gondrel that started later than that (on a
  # busy machine) got the next one.
  gpsfake -q -P "$port" -c 3 "$recording" </dev/null >/dev/null 2>&1 &
  gpsfake=$!
  trap 'kill -INT $gpsfake 2>/dev/null || true; wait $gpsfake 2>/dev/null || true; rm -f /tmp/gpsfake-$gpsfake.sock' EXIT
  tries=0
  until python3 -c "import socket; socket.create_connection(('127.0.0.1', $port), 1)" 2>/dev/null; do
    kill -0 $gpsfake 2>/dev/null || { echo "demo: gpsfake did not start" >&2; exit 1; }
    tries=$((tries + 1))
    [ $tries -lt 300 ] || { echo "demo: gpsfake did not start in 30 s" >&2; exit 1; }
    sleep 0.1
  done
  echo "demo: gpsfake plays $recording on 127.0.0.1:$port; gondrel --gpsd 127.0.0.1:$port $copy" >&2
  status=0
  "$here/../bin/gondrel" --gpsd "127.0.0.1:$port" $copy || status=$?
  ;;
*)
  echo "demo: unknown source $source: serial or api" >&2
  exit 2
  ;;
esac
exit $status
