"""A recording played as a receiver: socat makes a pair of linked pseudo-terminals, the
replay tool writes the recording into one end at the pace of a 4800-baud line (over and
over, so a recording whose fix comes late still gets there), and Wine's COM port reads
the other. Wine's end is the serial link of the run's COM port (prefix_setup.serial_link),
mapped once, so the COM mapping stays and needs no restart of Wine."""
import os
import shutil
import subprocess
import sys
import time
from dataclasses import dataclass

from .errors import SOURCE, WINE, LauncherError


@dataclass
class Feeder:
    socat: subprocess.Popen
    replay: subprocess.Popen | None
    folder: str


def _quiet(command):
    return subprocess.Popen(
        command,
        stdin=subprocess.DEVNULL,
        stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL,
        start_new_session=True,
    )


def start(tool, recording, port):
    """Starts the pair, with Wine's end at `port`, and the replay; the feeder."""
    if shutil.which("socat") is None:
        raise LauncherError("--replay needs socat: install it (sudo apt install socat).", SOURCE)
    if not os.path.isfile(tool):
        raise LauncherError(
            f"The replay tool {tool} is missing: install Gondrel again " "(make install).", WINE
        )
    folder = os.path.dirname(port)
    os.makedirs(folder, exist_ok=True)
    feed = os.path.join(folder, "feed")
    for path in (port, feed):
        if os.path.lexists(path):
            os.remove(path)
    socat = _quiet(["socat", f"pty,link={port},raw,echo=0", f"pty,link={feed},raw,echo=0"])
    feeder = Feeder(socat, None, folder)
    deadline = time.monotonic() + 10
    while not (os.path.exists(port) and os.path.exists(feed)):
        if socat.poll() is not None or time.monotonic() > deadline:
            stop(feeder)
            raise LauncherError(
                "socat could not make the pseudo-terminals for the " "replay.", SOURCE
            )
        time.sleep(0.02)
    feeder.replay = _quiet([sys.executable, tool, "--loop", feed, recording])
    return feeder


def stop(feeder):
    for process in (feeder.replay, feeder.socat):
        if process is not None and process.poll() is None:
            process.terminate()
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
