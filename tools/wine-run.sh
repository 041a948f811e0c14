#!/bin/sh
# wine-run.sh PREFIX PROGRAM [ARGS...]: runs a Windows program in this build tree's Wine
# prefix, with the graphics driver the prefix was brought up with (wine-prefix.sh up
# PREFIX null|x11) and the environment of wine.env (a WINEDEBUG of the caller wins). The
# prefix's wineserver must already be up, or Wine's background services would start with
# this program and inherit our pipes.
#
# A 32-bit prefix runs its programs under the 32-bit loader: one that Wine made as such
# (its system.reg says #arch=win32), or one about to be made with WINEARCH=win32.
. "$(dirname "$0")/wine.env"
prefix=$1; shift
case $prefix in /*) ;; *) prefix=$PWD/$prefix ;; esac  # Wine takes only an absolute prefix
export WINEPREFIX="$prefix"
export WINEDEBUG="${WINEDEBUG:-$wine_debug_programs}"
export WINEDLLOVERRIDES="$wine_dll_overrides"
loader=$wine_loader
if [ -f "$prefix/system.reg" ]; then
  # The mark is among the file's first lines; reading stops there.
  arch=$(grep -m 1 '^#arch=' "$prefix/system.reg" || true)
  if [ "$arch" = '#arch=win32' ]; then loader=$wine_loader_32; fi
elif [ "${WINEARCH:-}" = win32 ]; then
  loader=$wine_loader_32
fi
exec "$loader" "$@"
