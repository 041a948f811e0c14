#!/usr/bin/env python3
"""`make map`: the map page on this machine until Ctrl-C.

    serve.py STATE_DIR [--port PORT] [--exact] [--tiles FILE] [--ready-file FILE]

Serves with nginx and php-fpm on 127.0.0.1 (port 8080, or a free one when 8080 is taken;
with --exact that port or none), every file they write under STATE_DIR, and prints a link
to a sample position for each map type and for the lite page. --ready-file is written
once the page answers.
"""
import argparse
import os
import signal
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from map_server import MapServer, ServerError, port_is_free  # noqa: E402

SAMPLE = "lat=55.755800&lon=37.617600"  # a position of the worked examples
TYPES = (("n", "Normal"), ("s", "Satellite"), ("h", "Hybrid"), ("p", "Physical"))


def _interrupt(signum, frame):
    raise KeyboardInterrupt


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("state")
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--exact", action="store_true", help="that port or none")
    parser.add_argument("--tiles", help="a tile configuration override (INI)")
    parser.add_argument("--ready-file")
    given = parser.parse_args()
    port = given.port
    if port and not port_is_free(port):
        if given.exact:
            print("map: 127.0.0.1:%d is taken (by an earlier make map?)" % port, file=sys.stderr)
            return 1
        print("map: 127.0.0.1:%d is taken; using a free port" % port, flush=True)
        port = 0
    signal.signal(signal.SIGTERM, _interrupt)
    server = MapServer(given.state, port=port, tiles=given.tiles, children=4)
    try:
        server.start()
    except ServerError as fault:
        print("map: %s" % fault, file=sys.stderr)
        return 1
    try:
        print("map: serving the map page on %s (state in %s)" % (server.url(), server.state))
        for letter, name in TYPES:
            print("  %-9s %s" % (name, server.url("/soft/gondrel/map.php?%s&t=%s" % (SAMPLE, letter))))
        print("  %-9s %s" % ("Lite", server.url("/soft/gondrel/map.php?%s&t=n&s=1" % SAMPLE)))
        print("map: build Gondrel for this page with "
              "make CMAKE_ARGS=-DGONDREL_MAP_HOST=%s; Ctrl-C stops" % server.host, flush=True)
        if given.ready_file:
            with open(given.ready_file, "w", encoding="utf-8") as ready:
                ready.write(server.url() + "\n")
        while True:
            signal.pause()
    except KeyboardInterrupt:
        pass
    finally:
        server.stop()
        print("map: stopped", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
