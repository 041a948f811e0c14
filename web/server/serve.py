#!/usr/bin/env python3
"""`make map`: the map page on this machine until Ctrl-C.

    serve.py STATE_DIR [--port PORT] [--exact] [--tiles FILE] [--ready-file FILE]

Serves with nginx and php-fpm on 127.0.0.1 (port 8080, or a free one when 8080 is taken;
with --exact that port or none), every file they write under STATE_DIR (STATE_DIR-2, -3,
... while an earlier run still serves from it), and prints a link to a sample position for
each map type and for the lite page. --ready-file is written once the page answers.
Ctrl-C, SIGTERM and SIGHUP (the terminal closed) stop both servers; when one of them
ends by itself, it says so and stops the other.
"""
import argparse
import os
import signal
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from map_server import MapServer, ServerError, StateInUse, port_is_free  # noqa: E402

SAMPLE = "lat=55.755800&lon=37.617600"  # a position of the worked examples
TYPES = (("n", "Normal"), ("s", "Satellite"), ("h", "Hybrid"), ("p", "Physical"))
STOP_SIGNALS = (signal.SIGHUP, signal.SIGINT, signal.SIGTERM)
MOST_RUNS = 9


def _interrupt(signum, frame):
    raise KeyboardInterrupt


def _say(text, stream=None):
    # After SIGHUP the terminal may be gone: nothing is to be said then.
    try:
        print(text, file=stream or sys.stdout, flush=True)
    except OSError:
        pass


def start_server(state, port, tiles):
    """A server on the first state folder that no running server holds."""
    for run in range(1, MOST_RUNS + 1):
        folder = state if run == 1 else "%s-%d" % (state, run)
        try:
            return MapServer(folder, port=port, tiles=tiles, children=4).start()
        except StateInUse:
            continue
    raise ServerError("%d runs already serve from %s" % (MOST_RUNS, state))


def wait_for_stop(server):
    """Waits for a stop signal or for a server to end; returns the exit status."""
    watched = set(STOP_SIGNALS) | {signal.SIGCHLD}
    signal.pthread_sigmask(signal.SIG_BLOCK, watched)
    while True:
        ended = server.ended()
        if ended:
            _say("map: %s; stopping the other" % ended, sys.stderr)
            return 1
        if signal.sigwait(watched) != signal.SIGCHLD:
            return 0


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
    for signum in STOP_SIGNALS:
        signal.signal(signum, _interrupt)  # while starting: the start undoes itself
    try:
        server = start_server(given.state, port, given.tiles)
    except (ServerError, KeyboardInterrupt) as fault:
        print("map: %s" % (fault or "stopped while starting"), file=sys.stderr)
        return 1
    status = 0
    try:
        _say("map: serving the map page on %s (state in %s)" % (server.url(), server.state))
        for letter, name in TYPES:
            _say(
                "  %-9s %s" % (name, server.url("/soft/gondrel/map.php?%s&t=%s" % (SAMPLE, letter)))
            )
        _say("  %-9s %s" % ("Lite", server.url("/soft/gondrel/map.php?%s&t=n&s=1" % SAMPLE)))
        _say(
            "map: build Gondrel for this page with "
            "make CMAKE_ARGS=-DGONDREL_MAP_HOST=%s; Ctrl-C stops" % server.host
        )
        if given.ready_file:
            with open(given.ready_file, "w", encoding="utf-8") as ready:
                ready.write(server.url() + "\n")
        status = wait_for_stop(server)
    except KeyboardInterrupt:
        pass
    finally:
        server.stop()
        _say("map: stopped")
    return status


if __name__ == "__main__":
    sys.exit(main())
