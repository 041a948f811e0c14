#!/bin/sh
# screenshots.sh WIN_TREE: pictures of both programs as Wine's x11 driver draws them on a
# private Xvfb display, saved as PNGs into docs/screenshots/:
#   status-waiting.png     gondrel.exe's status window waiting for a fix
#   message-box.png        its message box after a replayed recording gave one
#   settings-pocketpc.png  the settings editor, Pocket PC layout
#   settings-smartphone.png                     and Smartphone layout
# It uses a prefix of its own (WIN_TREE/screenshots-prefix), so tests of the tree's prefix
# can run meanwhile. With no window manager on the display, Wine draws the captions itself
# (Managed = N).
set -eu
[ $# -eq 1 ] || { echo "usage: $0 WIN_TREE" >&2; exit 2; }
tree=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
out=$here/../docs/screenshots
prefix=$tree/screenshots-prefix
work=$(mktemp -d)
pids=""

for need in "$tree/bin/gondrel.exe" "$tree/bin/settings.exe" "$tree/bin/gpsapi.dll" \
  "$tree/bin/BTHUTIL.dll" "$tree/bin/bttray.exe" "$tree/tools/windriver.exe"; do
  [ -f "$need" ] || { echo "screenshots: $need is missing; build first (make win)" >&2; exit 1; }
done

cleanup() {
  for pid in $pids; do kill "$pid" 2>/dev/null || true; done
  "$here/wine-prefix.sh" down "$prefix" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

# Xvfb picks a free display and writes its number to descriptor 3.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" </dev/null >/dev/null 2>&1 &
pids="$pids $!"
i=0
until [ -s "$work/display" ]; do
  i=$((i + 1)); [ $i -lt 100 ] || { echo "screenshots: Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done
DISPLAY=:$(head -n 1 "$work/display")
export DISPLAY

wine_run() { "$here/wine-run.sh" "$prefix" "$@"; }
# Ids and texts as the tree's programs were built with them (its contract data).
contract() { GONDREL_CONTRACT=$tree/contract.json python3 "$here/../launcher/gondrel_launcher/contract.py" "$@"; }
stop_button=$(contract gondrel id IDC_STOP)
status_line=$(contract gondrel id IDC_STATUS_LINE)
waiting=$(contract gondrel string IDS_WAITING_FOR_GPS)
success_caption=$(contract gondrel string IDS_SUCCESS_CAPTION)
editor_title=$(contract settings string IDS_TITLE)
# One window-driver command; its output in $driven. Output goes through a file: a Wine
# program's services may hold a pipe open.
drive() {
  wine_run "$tree/tools/windriver.exe" "$@" </dev/null >"$work/driven" 2>/dev/null || return $?
  driven=$(cat "$work/driven")
}
# A picture of the whole screen, cut down to what is drawn on the black background.
shoot() {
  import -window root "$work/screen.png"
  convert "$work/screen.png" -trim +repage "$out/$1"
  echo "screenshots: $out/$1"
}

# A copy of the programs, so that no "settings.ini" saved beside the tree's shows.
programs=$work/programs
mkdir -p "$programs"
for program in gondrel.exe settings.exe gpsapi.dll BTHUTIL.dll bttray.exe; do
  cp "$tree/bin/$program" "$programs/"
done

# The prefix: x11 graphics, captions drawn by Wine, COM5 on a pseudo-terminal pair.
mkdir -p "$out" "$prefix/shots"
"$here/wine-prefix.sh" up "$prefix" x11 >/dev/null
port=$prefix/shots/port
feed=$prefix/shots/feed
rm -f "$port" "$feed"
wine_run reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1
wine_run reg add 'HKLM\Software\Wine\Ports' /v COM5 /d "$port" /f </dev/null >/dev/null 2>&1
"$here/wine-prefix.sh" down "$prefix" >/dev/null
"$here/wine-prefix.sh" up "$prefix" x11 >/dev/null
socat "pty,link=$port,raw,echo=0" "pty,link=$feed,raw,echo=0" </dev/null >/dev/null 2>&1 &
pids="$pids $!"
i=0
until [ -e "$port" ] && [ -e "$feed" ]; do
  i=$((i + 1)); [ $i -lt 100 ] || { echo "screenshots: socat did not start" >&2; exit 1; }
  sleep 0.1
done

# Gondrel waiting: the port is open and silent.
wine_run "$programs/gondrel.exe" COM5: n 0 0 1 1 </dev/null >"$work/gondrel.log" 2>&1 &
gondrel=$!
pids="$pids $gondrel"
drive wait --child "$stop_button" --visible --timeout 60000
status_window=$driven
i=0
until drive text "$status_window" "$status_line" && [ "$driven" = "$waiting" ]; do
  i=$((i + 1)); [ $i -lt 200 ] || { echo "screenshots: Gondrel never waited for data" >&2; exit 1; }
  sleep 0.1
done
shoot status-waiting.png

# A fix arrives: the message box.
python3 "$here/nmea_replay.py" --loop "$feed" "$here/../samples/nmea/st-teseo-liv3f.log" \
  </dev/null >/dev/null 2>&1 &
pids="$pids $!"
drive msgbox --title "$success_caption" --timeout 60000
box=$(printf '%s' "$driven" | cut -f 1)
shoot message-box.png
drive answer "$box" OK
wait "$gondrel" || true

# The editor in both layouts.
for layout in PocketPC Smartphone; do
  GONDREL_PLATFORM=$layout wine_run "$programs/settings.exe" </dev/null >"$work/settings.log" 2>&1 &
  editor=$!
  pids="$pids $editor"
  drive wait --title "$editor_title" --visible --timeout 60000
  window=$driven
  name=$(echo "$layout" | tr '[:upper:]' '[:lower:]')
  shoot "settings-$name.png"
  drive close "$window"
  wait "$editor" || true
done
