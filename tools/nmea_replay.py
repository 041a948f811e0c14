#!/usr/bin/env python3
"""Replays an NMEA recording onto a serial device (usually one end of a socat pty pair) at
the pace of a 4800-baud line: 480 bytes a second, or a multiple of it.

    nmea_replay.py [options] DEVICE RECORDING
    nmea_replay.py --hex "24 47 50 2a" DEVICE

Bytes go out in small chunks spread evenly over time, as a UART would deliver them, so a
reader sees the same gaps (none inside a line) that a real receiver gives. Lines are the
recording's own, line ends included, numbered from 1.

Options:
  --speed X      X times the 4800-baud pace (0: as fast as the device takes it)
  --baud N       line rate in baud (10 bits a byte); default 4800
  --from N       start at line N
  --until N      stop after line N
  --loop         start again after the last line, until killed
  --void         write every $GPRMC with status V (checksum corrected): never a valid fix
  --no-fix       also empty the position of every $GPGGA and $GPRMC: never a position
  --talker XX    every $GP sentence comes from talker XX instead (checksum corrected), as
                 a multi-constellation receiver sends $GNRMC
  --noise        send random bytes that hold no NMEA sentence instead of a recording, as a
                 receiver at another baud rate looks; until killed
  --gate PATH:N  send the recording only while the serial line PATH (the reader's end) is
                 set to N baud, and noise at every other rate
  --raw          send the file's bytes as they are, with no line handling
  --hex TEXT     send these bytes (hex digits, spaces allowed) instead of a file
  --chunk N      bytes per write; default 8
  --log FILE     after each line, append "<CLOCK_MONOTONIC seconds> <line number>" to FILE
  --hold         keep the device open after the end until killed
"""

import argparse
import os
import random
import sys
import termios
import time


def checksum(body):
    value = 0
    for byte in body:
        value ^= byte
    return b"%02X" % value


def rewrite_sentence(line, void, no_fix):
    """The line with its RMC status made V and, for no_fix, its position emptied."""
    if not (void or no_fix) or not line.startswith(b"$GP"):
        return line
    star = line.find(b"*")
    if star < 0:
        return line
    body, tail = line[1:star], line[star + 3 :]
    fields = body.split(b",")
    kind = fields[0]
    if kind == b"GPRMC" and len(fields) > 2:
        fields[2] = b"V"
        if no_fix:
            for i in range(3, min(7, len(fields))):
                fields[i] = b""
    elif kind == b"GPGGA" and no_fix:
        for i in range(2, min(7, len(fields))):
            fields[i] = b"0" if i == 6 else b""
    else:
        return line
    body = b",".join(fields)
    return b"$" + body + b"*" + checksum(body) + tail


def retalk(line, talker):
    """The line with the talker of its $GP sentence replaced, checksum corrected."""
    star = line.find(b"*")
    if not line.startswith(b"$GP") or star < 0:
        return line
    body = talker + line[3:star]
    return b"$" + body + b"*" + checksum(body) + line[star + 3 :]


def noise(count, generator):
    """Random bytes without a "$", so that they never start a sentence."""
    return bytes(generator.choice(NOISE_BYTES) for _ in range(count))


NOISE_BYTES = bytes(b for b in range(256) if b != ord("$"))


def line_rate(fd):
    """The rate the other end set on a serial line, in baud (0 when unknown)."""
    speed = termios.tcgetattr(fd)[5]
    for name in dir(termios):
        if name.startswith("B") and name[1:].isdigit() and getattr(termios, name) == speed:
            return int(name[1:])
    return 0


def load_lines(args):
    if args.hex is not None:
        return [bytes.fromhex(args.hex)]
    with open(args.recording, "rb") as f:
        data = f.read()
    if args.raw:
        return [data]
    lines = data.splitlines(keepends=True)
    first = max(args.start, 1) - 1
    last = args.until if args.until is not None else len(lines)
    lines = [rewrite_sentence(line, args.void, args.no_fix) for line in lines[first:last]]
    if args.talker:
        lines = [retalk(line, args.talker.encode("ascii")) for line in lines]
    return lines


class Pacer:
    """Keeps the bytes written on the schedule of the line rate."""

    def __init__(self, bytes_per_second):
        self.rate = bytes_per_second
        self.start = time.monotonic()
        self.sent = 0

    def wait_for(self, count):
        if self.rate > 0:
            due = self.start + (self.sent + count) / self.rate
            delay = due - time.monotonic()
            if delay > 0:
                time.sleep(delay)
        self.sent += count


def replay(fd, lines, first_number, args, log, gate=None):
    """Writes the lines; with `gate` (an open serial line, and a rate) each chunk is noise
    instead while that line is at another rate."""
    rate = 0 if args.speed == 0 else args.baud / 10.0 * args.speed
    pacer = Pacer(rate)
    generator = random.Random(4800)
    while True:
        for offset, line in enumerate(lines):
            for i in range(0, len(line), args.chunk):
                piece = line[i : i + args.chunk]
                pacer.wait_for(len(piece))
                if gate is not None and line_rate(gate[0]) != gate[1]:
                    piece = noise(len(piece), generator)
                os.write(fd, piece)
            if log is not None:
                log.write("%.6f %d\n" % (time.monotonic(), first_number + offset))
                log.flush()
        if not args.loop:
            return


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("device")
    parser.add_argument("recording", nargs="?")
    parser.add_argument("--speed", type=float, default=1.0)
    parser.add_argument("--baud", type=int, default=4800)
    parser.add_argument("--from", dest="start", type=int, default=1)
    parser.add_argument("--until", type=int)
    parser.add_argument("--loop", action="store_true")
    parser.add_argument("--void", action="store_true")
    parser.add_argument("--no-fix", action="store_true")
    parser.add_argument("--talker")
    parser.add_argument("--noise", action="store_true")
    parser.add_argument("--gate")
    parser.add_argument("--raw", action="store_true")
    parser.add_argument("--hex")
    parser.add_argument("--chunk", type=int, default=8)
    parser.add_argument("--log")
    parser.add_argument("--hold", action="store_true")
    args = parser.parse_args()
    if args.recording is None and args.hex is None and not args.noise:
        parser.error("give a RECORDING, --hex or --noise")
    if args.talker is not None and not (len(args.talker) == 2 and args.talker.isalpha()):
        parser.error("--talker takes two letters, such as GN")
    gate = None
    if args.gate:
        path, _, rate = args.gate.rpartition(":")
        if not path or not rate.isdigit():
            parser.error("--gate takes PATH:BAUD")
        gate = (os.open(path, os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK), int(rate))
    if args.noise:
        args.loop = True
        lines = [noise(80, random.Random(9600)) + b"\r\n"]
    else:
        lines = load_lines(args)
    first_number = 1 if args.raw or args.hex is not None else max(args.start, 1)
    fd = os.open(args.device, os.O_WRONLY | os.O_NOCTTY)
    log = open(args.log, "a") if args.log else None
    try:
        replay(fd, lines, first_number, args, log, gate)
        if args.hold:
            while True:
                time.sleep(3600)
    except (KeyboardInterrupt, BrokenPipeError):
        pass
    except OSError as error:
        # The device went away (the other end of the pty closed): that ends the replay.
        print("nmea_replay: %s" % error, file=sys.stderr)
        return 1
    finally:
        os.close(fd)
        if log is not None:
            log.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
