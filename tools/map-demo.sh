#!/bin/sh
# map-demo.sh WIN_TREE PORT [serial|api]: the whole way on this machine. The map page is
# served on 127.0.0.1:PORT (the host the win tree was built for), Gondrel runs on a replayed
# recording and copies a map link, and with a display the link opens in the desktop's
# browser. The page stays up until Ctrl-C.
set -eu
[ $# -ge 2 ] || { echo "usage: $0 WIN_TREE PORT [serial|api]" >&2; exit 2; }
tree=$(cd "$1" && pwd)
port=$2
source=${3:-serial}
here=$(cd "$(dirname "$0")" && pwd)
state=$(dirname "$tree")/map
ready=$state/ready
host=$(head -n 1 "$tree/bin/map-host.txt")
[ "$host" = "127.0.0.1:$port" ] || {
  echo "map-demo: $tree was built for $host, not 127.0.0.1:$port" >&2; exit 1; }

mkdir -p "$state"
rm -f "$ready"
python3 "$here/../web/server/serve.py" "$state" --port "$port" --exact --ready-file "$ready" &
server=$!
# A background job of a script ignores Ctrl-C, so the server is told with SIGTERM.
trap 'kill -TERM $server 2>/dev/null || true; wait $server 2>/dev/null || true' EXIT
trap 'exit 130' INT TERM
tries=0
until [ -f "$ready" ]; do
  kill -0 $server 2>/dev/null || { echo "map-demo: the map page did not start" >&2; exit 1; }
  tries=$((tries + 1))
  [ $tries -lt 300 ] || { echo "map-demo: the map page did not start in 30 s" >&2; exit 1; }
  sleep 0.1
done
GONDREL_DEMO_LINK=1 "$here/demo.sh" "$tree" "$source"
echo "map-demo: the page stays up on http://127.0.0.1:$port until Ctrl-C"
wait $server
