#!/bin/sh
# check_exports.sh OBJDUMP GPSAPI_DLL NOPOLL_DLL: the driver exports its three functions by
# their plain names (no stdcall decoration, no ordinal-only entries); the test copy lacks
# GPSGetPosition and has the other two.
set -eu
objdump=$1; dll=$2; nopoll=$3
names() { "$objdump" -p "$1" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | awk '/\[/ && NR > 1 {print $NF}' | sort | tr '\n' ' '; }
status=0
got=$(names "$dll")
[ "$got" = "GPSCloseDevice GPSGetPosition GPSOpenDevice " ] || { echo "gpsapi.dll exports: $got"; status=1; }
got=$(names "$nopoll")
[ "$got" = "GPSCloseDevice GPSOpenDevice " ] || { echo "test gpsapi.dll exports: $got"; status=1; }
exit $status
