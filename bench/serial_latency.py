#!/usr/bin/env python3
"""Gondrel on a serial port at real 4800-baud pace: how long from the moment the sentences
of the first acceptable fix have been written to the port until the text is on the
clipboard, and how much CPU Gondrel (and the prefix's wineserver) use while waiting on a
stream that never gives a fix, and after the device has gone away.

    bench/serial_latency.py WIN_TREE [--seconds S]

Goal for the latency: at most one 512-byte block at 4800 baud (about 1.07 s) plus one wait
step of 500 ms; with the port's read time-outs a read returns about 50 ms after a line, so
it should be far less. Goal for the CPU: close to zero. Not a test: it prints the numbers.
"""

import argparse
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(REPO, "tests", "e2e"))

# (recording, first line replayed): fixes from different places in the streams.
RUNS = [
    ("st-teseo-liv3f.log", 1),
    ("st-teseo-liv3f.log", 15),
    ("st-teseo-liv3f.log", 30),
    ("st-teseo-liv3f.log", 45),
    ("bu353s4.log", 10),
    ("bu353s4.log", 25),
    ("quectel-eg25-g-2.log", 20),
    ("sl869.log", 1),
]


def configure(tree):
    os.environ.update(
        GONDREL_BIN=os.path.join(tree, "bin"),
        GONDREL_TOOLS=os.path.join(tree, "tools"),
        WINEPREFIX=os.path.join(tree, "wineprefix"),
        GONDREL_WINE_RUN=os.path.join(REPO, "tools", "wine-run.sh"),
        GONDREL_SAMPLES=os.path.join(REPO, "samples", "nmea"),
    )


def line_written_at(log_path, line):
    with open(log_path) as f:
        for entry in f:
            stamp, number = entry.split()
            if int(number) == line:
                return float(stamp)
    raise RuntimeError("the replay never wrote line %d" % line)


def latency_once(e2e, recording, start):
    """Seconds from the last byte of the fix's last sentence to the clipboard change."""
    from gondrel_e2e import nmea_expect as expect, wd

    line, lat, lon = expect.first_fix(expect.read_lines(e2e.sample(recording)), True, start)
    log_path = os.path.join(e2e.env().scratch, "latency-replay.log")
    if os.path.exists(log_path):
        os.remove(log_path)
    with e2e.PtyPort() as port:
        run = e2e.GondrelRun(port.name + " n 0 0 1 1")
        try:
            run.wait_status(e2e.WAITING)
            watch = wd.ClipboardWatch(timeout=60)
            port.replay(e2e.sample(recording), "--from", start, "--until", line, "--log", log_path)
            copied, seen = watch.wait()
            if copied != expect.coordinates_text(lat, lon):
                raise RuntimeError("unexpected text %r" % copied)
            wd.answer(wd.wait_message_box(e2e.SUCCESS_CAPTION))
            run.wait_exit()
            return seen - line_written_at(log_path, line)
        finally:
            run.close()


def cpu_share(e2e, run, seconds):
    """CPU seconds per second of Gondrel and of the wineserver over the next seconds."""
    server = e2e.wineserver_pid()
    pids = [run.program.pid] + ([server] if server else [])
    before, started = [e2e.cpu_seconds(p) for p in pids], time.monotonic()
    time.sleep(seconds)
    elapsed = time.monotonic() - started
    shares = [(e2e.cpu_seconds(p) - b) / elapsed for p, b in zip(pids, before)]
    return shares[0], (shares[1] if server else None)


def cpu_while_waiting(e2e, seconds):
    with e2e.PtyPort() as port:
        run = e2e.GondrelRun(port.name + " n 0 0 1 1")
        try:
            run.wait_status(e2e.WAITING)
            port.replay(e2e.sample("st-teseo-liv3f.log"), "--no-fix", "--loop")
            waiting = cpu_share(e2e, run, seconds)
            port.unplug()
            time.sleep(1)
            gone = cpu_share(e2e, run, seconds)
            run.press_stop()
            run.wait_exit(30)
            return waiting, gone
        finally:
            run.close()


def percent(share):
    return "n/a" if share is None else "%.2f %%" % (share * 100)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("tree", help="the win build tree")
    parser.add_argument("--seconds", type=float, default=10, help="length of each CPU sample")
    args = parser.parse_args()
    tree = os.path.abspath(args.tree)
    configure(tree)
    wine_prefix = os.path.join(REPO, "tools", "wine-prefix.sh")
    subprocess.run(
        [wine_prefix, "up", os.environ["WINEPREFIX"]],
        check=True,
        stdin=subprocess.DEVNULL,
        stdout=subprocess.DEVNULL,
    )
    import gondrel_e2e as e2e

    keeper = e2e.wd.DesktopKeeper().start()
    try:
        print("fix written -> text on the clipboard, 4800-baud pace, read time-outs {50,0,500}:")
        latencies = []
        for recording, start in RUNS:
            latency = latency_once(e2e, recording, start)
            latencies.append(latency)
            print("  %-22s from line %2d: %4.0f ms" % (recording, start, latency * 1000))
        print(
            "  min %.0f ms, median %.0f ms, max %.0f ms (goal: at most ~1570 ms)"
            % (min(latencies) * 1000, statistics.median(latencies) * 1000, max(latencies) * 1000)
        )
        waiting, gone = cpu_while_waiting(e2e, args.seconds)
        print(
            "CPU while waiting on a stream without a fix (%.0f s): gondrel %s, wineserver %s"
            % (args.seconds, percent(waiting[0]), percent(waiting[1]))
        )
        print(
            "CPU after the device went away (%.0f s): gondrel %s, wineserver %s"
            % (args.seconds, percent(gone[0]), percent(gone[1]))
        )
    finally:
        keeper.stop()
        subprocess.run(
            [wine_prefix, "down", os.environ["WINEPREFIX"]],
            stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL,
        )
    return 0


if __name__ == "__main__":
    sys.exit(main())
