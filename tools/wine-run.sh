#!/bin/sh
# wine-run.sh PREFIX PROGRAM [ARGS...]: runs a Windows program in this build tree's Wine
# prefix, with the graphics driver the prefix was brought up with (wine-prefix.sh up
# PREFIX null|x11). The prefix's wineserver must already be up, or Wine's background
# services would start with this program and inherit our pipes.
prefix=$1; shift
export WINEPREFIX="$prefix"
export WINEDEBUG="${WINEDEBUG:--all,err+module}"
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
exec /usr/lib/wine/wine64 "$@"
