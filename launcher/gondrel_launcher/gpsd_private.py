"""A private gpsd on the user's receiver, for --device PATH --via-gpsd: gpsd's own
detection of rates, talkers and binary protocols, and Gondrel on its GPS-driver path. It
listens on a free loopback port, runs in the foreground as our child, and touches no system
service; it ends with the run."""
import os
import shutil
import signal
import socket
import subprocess
import tempfile
import time

from .errors import SOURCE, LauncherError

_START_SECONDS = 10


def _free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class PrivateGpsd:
    def __init__(self, device):
        if shutil.which("gpsd") is None:
            raise LauncherError(
                "--via-gpsd needs gpsd: install it (sudo apt install gpsd).", SOURCE
            )
        self.address = ("127.0.0.1", _free_port())
        self._log = tempfile.TemporaryFile()
        # -N: stay in the foreground, our child; -n: read the device before any client asks.
        self._process = subprocess.Popen(
            ["gpsd", "-N", "-n", "-S", str(self.address[1]), device],
            stdin=subprocess.DEVNULL,
            stdout=self._log,
            stderr=self._log,
            start_new_session=True,
        )
        deadline = time.monotonic() + _START_SECONDS
        while not self._accepting():
            if self._process.poll() is not None or time.monotonic() > deadline:
                details = self._details()
                self.stop()
                raise LauncherError(
                    f"gpsd could not start on {device}" + (f": {details}" if details else "."),
                    SOURCE,
                )
            time.sleep(0.05)

    def _accepting(self):
        try:
            socket.create_connection(self.address, timeout=1).close()
            return True
        except OSError:
            return False

    def _details(self):
        self._log.seek(0)
        lines = self._log.read().decode("utf-8", "replace").splitlines()
        return " ".join(line for line in lines if "DBUS" not in line).strip()

    def stop(self):
        if self._process.poll() is None:
            os.killpg(self._process.pid, signal.SIGTERM)
            try:
                self._process.wait(10)
            except subprocess.TimeoutExpired:
                os.killpg(self._process.pid, signal.SIGKILL)
                self._process.wait()
        self._log.close()
