"""A receiver on a pseudo-terminal, for the launcher, which opens the device itself: socat
makes a linked pair, `port` is the end a user would give as --device, and the replay tool
writes into `feed`. Needs no Wine, so the launcher's own tests use it too."""
import os
import subprocess
import sys
import time

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
REPLAY_TOOL = os.path.join(REPO, "tools", "nmea_replay.py")
SAMPLES = os.path.join(REPO, "samples", "nmea")


def start_pair(port, feed, log=subprocess.DEVNULL, timeout=30):
    """socat's pair of linked raw pseudo-terminals with links at `port` and `feed` (whatever
    stood there before is removed); the socat process, once both links exist."""
    for path in (port, feed):
        if os.path.lexists(path):
            os.remove(path)
    socat = subprocess.Popen(
        ["socat", f"pty,link={port},raw,echo=0", f"pty,link={feed},raw,echo=0"],
        stdin=subprocess.DEVNULL,
        stdout=log,
        stderr=log,
    )
    deadline = time.monotonic() + timeout
    while not (os.path.exists(port) and os.path.exists(feed)):
        if socat.poll() is not None or time.monotonic() > deadline:
            raise AssertionError("socat made no pseudo-terminals")
        time.sleep(0.02)
    return socat


class Receiver:
    def __init__(self, folder, timeout=30):
        self.port, self.feed = os.path.join(folder, "port"), os.path.join(folder, "feed")
        self.replays = []
        self.socat = start_pair(self.port, self.feed, timeout=timeout)

    def replay(self, *options, recording=None):
        """Starts the replay tool in a loop onto the feed end: options as its command line
        takes them, the recording by its name in samples/nmea."""
        self.replays.append(
            subprocess.Popen(
                [sys.executable, REPLAY_TOOL, "--loop", *options, self.feed]
                + ([os.path.join(SAMPLES, recording)] if recording else []),
                stdin=subprocess.DEVNULL,
                stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL,
            )
        )

    def unplug(self):
        """The device goes away: socat ends, and both pseudo-terminals with it."""
        if self.socat.poll() is None:
            self.socat.terminate()
        self.socat.wait()

    def close(self):
        for process in self.replays:
            if process.poll() is None:
                process.terminate()
            process.wait()
        self.unplug()
