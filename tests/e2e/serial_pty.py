"""A pseudo-terminal serial port for the programs in the prefix.

socat makes a pair of linked pseudo-terminals. The "port" end gets a fixed path inside the
prefix, and the prefix's dosdevices folder maps COMn to it (Wine leaves links for COM
numbers without a host device alone, and opens them afresh at every CreateFileW, so no
server restart is needed). The test writes NMEA into the "feed" end, usually through
tools/nmea_replay.py. Each start makes fresh pseudo-terminals, so no byte of an earlier
test is ever delivered.
"""

import os
import signal
import subprocess
import sys

from receiver_pty import start_pair
from wine_env import REPO, env

REPLAY = os.path.join(REPO, "tools", "nmea_replay.py")


def map_com_port(number, unix_path):
    """Points COMn of the prefix at unix_path (a link in dosdevices)."""
    link = os.path.join(env().prefix, "dosdevices", "com%d" % number)
    if os.path.islink(link) and os.readlink(link) == unix_path:
        return
    if os.path.lexists(link):
        os.remove(link)
    os.symlink(unix_path, link)


def unmap_com_port(number):
    """Makes sure COMn of the prefix leads nowhere."""
    link = os.path.join(env().prefix, "dosdevices", "com%d" % number)
    if os.path.lexists(link):
        os.remove(link)


class PtyPort:
    """COMn of the prefix on a fresh pseudo-terminal. start() / stop(), or a context manager."""

    def __init__(self, number=5):
        self.number = number
        self.name = "COM%d:" % number  # as Gondrel's settings write it
        folder = os.path.join(env().prefix, "ports")
        os.makedirs(folder, exist_ok=True)
        self.port_path = os.path.join(folder, "com%d" % number)
        self.feed_path = os.path.join(folder, "com%d.feed" % number)
        self.socat = None
        self.replays = []
        self._log = None

    def start(self):
        map_com_port(self.number, self.port_path)
        self._log = open(os.path.join(env().scratch, "socat-com%d.log" % self.number), "w")
        self.socat = start_pair(self.port_path, self.feed_path, self._log, timeout=10)
        return self

    def write(self, data):
        """Writes bytes into the feed end at once."""
        fd = os.open(self.feed_path, os.O_WRONLY | os.O_NOCTTY)
        try:
            os.write(fd, data)
        finally:
            os.close(fd)

    def replay(self, recording, *options):
        """Starts tools/nmea_replay.py onto the feed end; options as its command line takes
        them ("--speed", "4", "--until", "12", ...). Gives the subprocess."""
        log = open(os.path.join(env().scratch, "replay-com%d.log" % self.number), "w")
        p = subprocess.Popen(
            [sys.executable, REPLAY] + [str(o) for o in options] + [self.feed_path, recording],
            stdin=subprocess.DEVNULL,
            stdout=log,
            stderr=log,
        )
        log.close()
        self.replays.append(p)
        return p

    def stop_replays(self):
        for p in self.replays:
            if p.poll() is None:
                p.terminate()
            p.wait(10)
        self.replays = []

    def drain(self):
        """Reads away whatever waits unread at the port end (nobody may have it open)."""
        fd = os.open(self.port_path, os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
        try:
            while True:
                try:
                    if not os.read(fd, 4096):
                        break
                except BlockingIOError:
                    break
        finally:
            os.close(fd)

    def unplug(self):
        """The device goes away while a program may have it open: socat ends, and with it
        both pseudo-terminals."""
        self.stop_replays()
        if self.socat is not None and self.socat.poll() is None:
            self.socat.send_signal(signal.SIGTERM)
            self.socat.wait(10)

    def stop(self):
        self.unplug()
        if self._log is not None:
            self._log.close()
            self._log = None
        for path in (self.port_path, self.feed_path):
            if os.path.lexists(path):
                os.remove(path)

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()
