#!/bin/sh
# measure-wine.sh WIN_TREE: re-measures, in a throw-away prefix of its own, the Wine facts the
# end-to-end harness relies on (docs/wine-facts.md), and prints one line per fact. Uses the
# tree's gondrel.exe and windriver.exe; leaves nothing behind. Takes about 40 s.
set -eu
[ $# -eq 1 ] || { echo "usage: $0 WIN_TREE" >&2; exit 2; }
tree=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine.env"
work=$(mktemp -d)
prefix=$work/prefix
export WINEPREFIX="$prefix" WINEDLLOVERRIDES="$wine_dll_overrides" WINEDEBUG="$wine_debug_quiet"
trap '"$wine_server" -k 2>/dev/null || true; "$wine_server" -w 2>/dev/null || true; rm -rf "$work"' EXIT
driver=$tree/tools/windriver.exe

now() { date +%s%N; }
# Seconds since $1 (a now), to the millisecond.
since() { ms=$((($(now) - $1) / 1000000)); printf '%d.%03d' $((ms / 1000)) $((ms % 1000)); }
quiet() { "$wine_loader" "$@" </dev/null >/dev/null 2>&1; }
# The median wall time in milliseconds of 15 runs of a command.
median_ms() {
  for _ in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15; do
    start=$(now); "$@" </dev/null >/dev/null 2>&1 || true; echo $((($(now) - start) / 1000000))
  done | sort -n | sed -n 8p
}

echo "wine: $("$wine_loader" --version), $(nproc) cores"

start=$(now)
setsid "$wine_loader" wineboot -i </dev/null >/dev/null 2>&1
echo "cold wineboot -i: $(since "$start") s until it returned"
"$wine_server" -w
echo "prefix: $(du -sm "$prefix" | cut -f1) MB in $(find "$prefix" -type f | wc -l) files"

start=$(now)
quiet cmd /c exit
echo "first program without a running server (cmd /c exit): $(since "$start") s"
"$wine_server" -w

"$here/wine-prefix.sh" up "$prefix" null >/dev/null  # as the tests' fixture does
echo "warm server (wineserver -p), median of 15: cmd /c exit $(median_ms "$wine_loader" cmd /c exit) ms;" \
  "one window-driver command (list) $(median_ms "$wine_loader" "$driver" list) ms"

# A program whose DLLs are missing: gondrel.exe alone in a folder.
mkdir "$work/alone"
cp "$tree/bin/gondrel.exe" "$work/alone/"
start=$(now)
status=0
"$wine_loader" "$work/alone/gondrel.exe" </dev/null >/dev/null 2>"$work/quiet.err" || status=$?
took=$(since "$start")
WINEDEBUG=$wine_debug_programs "$wine_loader" "$work/alone/gondrel.exe" </dev/null >/dev/null \
  2>"$work/loud.err" || true
echo "missing DLL: exit status $status after $took s; stderr lines with WINEDEBUG=$wine_debug_quiet:" \
  "$(wc -l <"$work/quiet.err"), with $wine_debug_programs: $(grep -c 'err:module' "$work/loud.err")" \
  "($(grep -m1 -o 'Library [^ ]* (which' "$work/loud.err" | sed 's/ (which//'))"

# The clipboard after its writer ended, with no window of the prefix left, and with one.
clip_after() {
  quiet "$driver" clip-set "fact $1"
  sleep "$1"
  got=$("$wine_loader" "$driver" clip-get </dev/null 2>/dev/null | tr -d '\r') || got=""
  [ "$got" = "fact $1" ] && echo kept || echo lost
}
echo "clipboard with no window left: 0.2 s after $(clip_after 0.2), 2 s after $(clip_after 2)"
setsid "$wine_loader" "$driver" keeper --title measure-keeper </dev/null >/dev/null 2>&1 &
quiet "$driver" wait --title measure-keeper
echo "clipboard with a window kept open: 2 s after $(clip_after 2), 6 s after $(clip_after 6)"
quiet "$driver" close "$("$wine_loader" "$driver" wait --title measure-keeper </dev/null 2>/dev/null | tr -d '\r')"

# A click on a disabled button (probe.exe's control 0) still reaches its owner, which notes
# every command it gets in its control 205.
setsid "$wine_loader" "$tree/tools/probe.exe" measure-probe </dev/null >/dev/null 2>&1 &
probe=$("$wine_loader" "$driver" wait --title measure-probe </dev/null 2>/dev/null | tr -d '\r')
quiet "$driver" click "$probe" 0
sleep 1
echo "BM_CLICK on a disabled button: the owner noted \"$("$wine_loader" "$driver" text "$probe" 205 \
  </dev/null 2>/dev/null)\""
quiet "$driver" close "$probe"

# A COM link of a number without a host device survives a server restart; com1 is taken
# over by the host's first serial device when there is one.
ln -sf "$work/nowhere5" "$prefix/dosdevices/com5"
ln -sf "$work/nowhere1" "$prefix/dosdevices/com1"
"$wine_server" -k; "$wine_server" -w
quiet cmd /c exit
"$wine_server" -w
echo "after a server restart: com5 -> $(readlink "$prefix/dosdevices/com5" | sed "s|$work|WORK|")," \
  "com1 -> $(readlink "$prefix/dosdevices/com1" | sed "s|$work|WORK|")"

# The pipe trap: Wine's background services start with the first program of a server
# session and keep its standard streams; which processes still hold that program's output?
"$wine_server" -k 2>/dev/null || true; "$wine_server" -w
"$wine_loader" "$driver" list </dev/null >"$work/first.out" 2>/dev/null
holders=$(for fd in /proc/[0-9]*/fd/1; do
  [ "$(readlink "$fd" 2>/dev/null)" = "$work/first.out" ] && cat "${fd%/fd/1}/comm"
done | sort | tr '\n' ' ')
echo "after the first program of a session ended, its stdout is still held by: ${holders:-nothing}"
hung=0
for _ in 1 2 3 4 5; do
  "$wine_server" -k 2>/dev/null || true; "$wine_server" -w
  if ! timeout 15 sh -c '"$1" "$2" list | cat >/dev/null' sh "$wine_loader" "$driver" </dev/null 2>/dev/null; then
    hung=$((hung + 1))
  fi
done
echo "first program of a session (windriver list) into a pipe: the reader still waiting after 15 s in $hung of 5 runs"
