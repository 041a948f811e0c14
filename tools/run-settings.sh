#!/bin/sh
# run-settings.sh WIN_TREE: the settings editor in a real window on this display.
#
#   make settings                               the Pocket PC layout
#   GONDREL_PLATFORM=Smartphone make settings   the Smartphone layout
#
# The soft keys are the window's menu bar ("Exit", and "Save" with "Main config" and
# "Shortcut"); F1 and F2 press them too, and Backspace is the Back key. "Main config" writes
# WIN_TREE/bin/settings.ini, which gondrel.exe there reads; "Shortcut" writes a shortcut into
# the prefix's Start menu, which WIN_TREE/tools/shortcut-launch.exe starts as the device does.
set -eu
[ $# -ge 1 ] || { echo "usage: $0 WIN_TREE" >&2; exit 2; }
tree=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
prefix=$tree/wineprefix

[ -f "$tree/bin/settings.exe" ] || { echo "run-settings: $tree/bin/settings.exe is missing; build the win tree first (make win)" >&2; exit 1; }
if [ -z "${DISPLAY:-}" ]; then
  echo "run-settings: DISPLAY is not set; the editor needs a display to show its window" >&2
  echo "  (without one, 'make test' drives it headless)" >&2
  exit 1
fi

case "${GONDREL_PLATFORM:-}" in
  [Ss][Mm][Aa][Rr][Tt][Pp][Hh][Oo][Nn][Ee]) layout=Smartphone ;;
  *) layout="Pocket PC (GONDREL_PLATFORM=Smartphone for the other one)" ;;
esac
"$here/wine-prefix.sh" up "$prefix" x11 >/dev/null
log=$tree/settings-editor.log
echo "settings editor: $layout layout; Wine's messages go to $log"

status=0
"$here/wine-run.sh" "$prefix" "$tree/bin/settings.exe" </dev/null >"$log" 2>&1 || status=$?

user=$(id -un)
programs="$prefix/drive_c/users/$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
printf '%s\n' "settings editor ended with $status" \
  "  settings:  $tree/bin/settings.ini" \
  "  shortcuts: $programs" \
  "  start one: $here/wine-run.sh $prefix $tree/tools/shortcut-launch.exe 'C:\\users\\$user\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\NAME.lnk'"

# Leave the prefix as the tests expect it: headless, its server stopped.
"$here/wine-prefix.sh" graphics "$prefix" null || true
"$here/wine-prefix.sh" down "$prefix" >/dev/null
exit $status
