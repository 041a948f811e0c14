#!/bin/sh
# check-map-host.sh SOURCE SCRATCH: a map host that configure refuses says how to go on, and
# does not stick: configure a scratch tree as `make` does, refuse a bad host there, then the
# regeneration that a plain `make` runs first must pass again with the host kept before; a
# new tree refused at its first configure goes on with the default.
set -eu
source=$1
tree=$2
rm -rf "$tree"
configure() {
  cmake -S "$source" -B "$tree" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "$@"
}
configure -DGONDREL_MAP_HOST=maps.example.org:8080 >/dev/null
if configure -DGONDREL_MAP_HOST=bad/host >"$tree.log" 2>&1; then
  echo "FAIL: configure took the map host bad/host" >&2; exit 1
fi
tr '\n' ' ' <"$tree.log" | tr -s ' ' | grep -q "make CMAKE_ARGS=-DGONDREL_MAP_HOST=HOST\[:PORT\], or run make without it" ||
  { echo "FAIL: the refusal says not how to go on:" >&2; cat "$tree.log" >&2; exit 1; }
ninja -C "$tree" build.ninja >"$tree.log" 2>&1 ||
  { echo "FAIL: the regeneration after the refusal failed:" >&2; cat "$tree.log" >&2; exit 1; }
grep -q '^GONDREL_MAP_HOST:STRING=maps.example.org:8080$' "$tree/CMakeCache.txt" ||
  { echo "FAIL: the host taken before is not the one kept" >&2; exit 1; }
# A new tree whose first configure was refused: `make` configures it again without the value
# (it has no build.ninja yet), and that must take the default.
rm -rf "$tree"
if configure -DGONDREL_MAP_HOST=bad/host >"$tree.log" 2>&1; then
  echo "FAIL: configure of a new tree took the map host bad/host" >&2; exit 1
fi
configure >"$tree.log" 2>&1 ||
  { echo "FAIL: configure without a map host after the refusal failed:" >&2; cat "$tree.log" >&2; exit 1; }
grep -q '^GONDREL_MAP_HOST:STRING=map.gondrel.example$' "$tree/CMakeCache.txt" ||
  { echo "FAIL: a new tree does not go on with the default host" >&2; exit 1; }
rm -rf "$tree" "$tree.log"
echo "map host: a refused value is not kept; the one taken before, or the default, builds on"
