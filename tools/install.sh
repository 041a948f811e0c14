#!/bin/sh
# install.sh WIN_TREE PREFIX: installs Gondrel for Linux desktop use (make install).
#   PREFIX/lib/gondrel/           the Windows programs
#   PREFIX/lib/gondrel/helpers/   window driver, shortcut starter, replay tool
#   PREFIX/lib/gondrel/contract/  the ids, texts and names the launcher shares with them
#                                 (the build's contract.json) and the Wine settings
#   PREFIX/lib/gondrel/venv/      the launcher: a Python environment of its own over Debian's
#                                 Python, its package installed there from launcher/pyproject.toml
#   PREFIX/bin/                   gondrel and gondrel-settings, the environment's commands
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

# The launcher's environment is made over Debian's Python (see below).
python=/usr/bin/python3
for module in venv pip setuptools wheel; do
  "$python" -c "import importlib.util, sys; sys.exit(importlib.util.find_spec('$module') is None)" || {
    echo "install: $python has no $module: install python3-$module (make deps)" >&2; exit 1; }
done

mkdir -p "$lib/helpers" "$prefix/bin"
for program in gondrel.exe settings.exe gpsapi.dll BTHUTIL.dll bttray.exe; do
  install -m 0644 "$tree/bin/$program" "$lib/$program"
done
install -m 0644 "$tree/bin/map-host.txt" "$lib/map-host.txt"  # the host of the map links
install -m 0644 "$tree/tools/windriver.exe" "$tree/tools/shortcut-launch.exe" "$lib/helpers/"
install -m 0755 "$source/tools/nmea_replay.py" "$lib/helpers/"
rm -rf "$lib/contract"
mkdir -p "$lib/contract"
install -m 0644 "$tree/contract.json" "$source/tools/wine.env" "$lib/contract/"

# The launcher. Debian lets pip install only into an environment of its own (PEP 668); this
# one sees Debian's packages, so pip, setuptools and wheel come from there, and nothing is
# fetched (--no-index). The package is built from a copy, which leaves the source tree clean.
venv=$lib/venv
rm -rf "$venv" "$lib/gondrel_launcher"  # this install's launcher replaces any before it
"$python" -m venv --system-site-packages --without-pip "$venv"
build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT
cp -R "$source/launcher/pyproject.toml" "$source/launcher/gondrel_launcher" "$build/"
"$venv/bin/python" -m pip install --quiet --no-index --no-build-isolation --no-deps \
  --no-cache-dir --disable-pip-version-check "$build"
if [ -n "${DESTDIR:-}" ]; then
  # The package's files move from DESTDIR to /: so do the commands' interpreter lines.
  sed -i "1s|^#!$DESTDIR/|#!/|" "$venv/bin/gondrel" "$venv/bin/gondrel-settings"
fi
ln -sf ../lib/gondrel/venv/bin/gondrel ../lib/gondrel/venv/bin/gondrel-settings "$prefix/bin/"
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
