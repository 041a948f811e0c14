#!/bin/sh
# demo.sh WIN_TREE [serial|api]: one run of Gondrel on a replayed real recording.
#
# serial: the recording goes at 4800-baud pace onto a pseudo-terminal that the prefix knows
# as COM5:. api: a private gpsd (gpsfake) plays it and Gondrel reads it through gpsapi.dll.
# With DISPLAY set Gondrel runs in a real window (the prefix's x11 graphics driver), and
# what it copies reaches the desktop clipboard; otherwise it runs headless and the window
# driver answers its message box. Prints what the user saw and what was copied.
set -eu
[ $# -ge 1 ] || { echo "usage: $0 WIN_TREE [serial|api]" >&2; exit 2; }
tree=$(cd "$1" && pwd)
source=${2:-serial}
here=$(cd "$(dirname "$0")" && pwd)
prefix=$tree/wineprefix

for need in "$tree/bin/gondrel.exe" "$tree/tools/windriver.exe"; do
  [ -f "$need" ] || { echo "demo: $need is missing; build the win tree first (make win)" >&2; exit 1; }
done

driver=null
[ -n "${DISPLAY:-}" ] && driver=x11
"$here/wine-prefix.sh" up "$prefix" "$driver"

export GONDREL_BIN="$tree/bin" GONDREL_TOOLS="$tree/tools" WINEPREFIX="$prefix"
export GONDREL_WINE_RUN="$here/wine-run.sh" GONDREL_SAMPLES="$here/../samples/nmea"
status=0
python3 "$here/demo_run.py" "$source" || status=$?

# Leave the prefix as the tests expect it: headless, its server stopped.
if [ "$driver" != null ]; then
  "$here/wine-prefix.sh" graphics "$prefix" null || true
fi
"$here/wine-prefix.sh" down "$prefix" >/dev/null
exit $status
