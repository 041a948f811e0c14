#!/bin/sh
# install.sh WIN_TREE PREFIX: installs Gondrel for Linux desktop use (make install).
#   PREFIX/lib/gondrel/           the Windows programs, the launcher's Python package
#   PREFIX/lib/gondrel/helpers/   window driver, shortcut starter, replay tool
#   PREFIX/lib/gondrel/contract/  the ids, texts and names the launcher shares with them
#                                 (the build's contract.json) and the Wine settings
#   PREFIX/bin/                   gondrel and gondrel-settings
# An existing PREFIX/lib/gondrel/settings.ini (what gondrel-settings saved) stays. DESTDIR,
# when set, is put in front of every path, for building packages.
# Then the installing user's Wine prefix is prepared (gondrel --setup: created once, about
# 700 MB and 15 s, COM ports mapped), so that the first run is as quick as any later one;
# not when DESTDIR is set (a package), nor with GONDREL_NO_SETUP=1.
set -eu
[ $# -eq 2 ] || { echo "usage: $0 WIN_TREE PREFIX" >&2; exit 2; }
tree=$1
prefix=${DESTDIR:-}$2
source=$(cd "$(dirname "$0")/.." && pwd)
lib=$prefix/lib/gondrel

for program in gondrel.exe settings.exe gpsapi.dll BTHUTIL.dll bttray.exe; do
  [ -f "$tree/bin/$program" ] || { echo "install: $tree/bin/$program is missing; build first (make win)" >&2; exit 1; }
done
[ -f "$tree/contract.json" ] || { echo "install: $tree/contract.json is missing; build first (make win)" >&2; exit 1; }
[ -f "$tree/bin/map-host.txt" ] || { echo "install: $tree/bin/map-host.txt is missing; build first (make win)" >&2; exit 1; }
for helper in windriver.exe shortcut-launch.exe; do
  [ -f "$tree/tools/$helper" ] || { echo "install: $tree/tools/$helper is missing; build first (make win)" >&2; exit 1; }
done

mkdir -p "$lib/helpers" "$prefix/bin"
for program in gondrel.exe settings.exe gpsapi.dll BTHUTIL.dll bttray.exe; do
  install -m 0644 "$tree/bin/$program" "$lib/$program"
done
install -m 0644 "$tree/bin/map-host.txt" "$lib/map-host.txt"  # the host of the map links
install -m 0644 "$tree/tools/windriver.exe" "$tree/tools/shortcut-launch.exe" "$lib/helpers/"
install -m 0755 "$source/tools/nmea_replay.py" "$lib/helpers/"
rm -rf "$lib/gondrel_launcher"
mkdir -p "$lib/gondrel_launcher"
install -m 0644 "$source"/launcher/gondrel_launcher/*.py "$lib/gondrel_launcher/"
rm -rf "$lib/contract"
mkdir -p "$lib/contract"
install -m 0644 "$tree/contract.json" "$source/tools/wine.env" "$lib/contract/"
install -m 0755 "$source/bin/gondrel" "$source/bin/gondrel-settings" "$prefix/bin/"
echo "installed Gondrel in $lib; the commands gondrel and gondrel-settings in $prefix/bin"
if [ -z "${DESTDIR:-}" ] && [ "${GONDREL_NO_SETUP:-0}" != 1 ]; then
  "$prefix/bin/gondrel" --setup || { echo "install: the Wine prefix could not be prepared; gondrel prepares it at its first run" >&2; }
fi
case ":$PATH:" in
  *":$2/bin:"*) ;;
  *)
    if [ "$2" = "${HOME:-}/.local" ]; then
      echo "note: $2/bin is not on your PATH yet: log in again (Debian's ~/.profile adds ~/.local/bin once it exists), or add it now: export PATH=\"\$HOME/.local/bin:\$PATH\""
    else
      echo "note: $2/bin is not on your PATH: add it (export PATH=\"$2/bin:\$PATH\", and the same line in ~/.profile to keep it)"
    fi ;;
esac
