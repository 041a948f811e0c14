#!/bin/sh
# wine-run.sh PREFIX PROGRAM [ARGS...]: runs a Windows program in this build tree's Wine
# prefix, headless unless GONDREL_DISPLAY is set. The prefix's wineserver must already be
# up (wine-prefix.sh up), or Wine's background services would inherit our pipes.
prefix=$1; shift
export WINEPREFIX="$prefix"
export WINEDEBUG="${WINEDEBUG:--all,err+module}"
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
exec /usr/lib/wine/wine64 "$@"
