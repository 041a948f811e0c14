"""The few window-driver commands the launcher needs: find Gondrel's windows and message
box, follow the clipboard, answer the box and close the window. windriver.exe prints records
of tab-separated fields, with tabs, line breaks and backslashes escaped."""
import os
import signal
import subprocess
import tempfile
import time
from dataclasses import dataclass

from . import contract
from . import wine as winelib
from .errors import WINE, LauncherError

STOP_BUTTON = contract.resources("gondrel").id("IDC_STOP")
STATUS_LINE = contract.resources("gondrel").id("IDC_STATUS_LINE")
PROGRAM = "gondrel.exe"
_ESCAPES = {"t": "\t", "n": "\n", "r": "\r", "\\": "\\"}


@dataclass
class Window:
    handle: str
    process: str  # the Windows process id, as windriver prints it
    caption: str


@dataclass
class MessageBox:
    handle: str
    caption: str
    text: str


def _unescape(field):
    out, chars = [], iter(field)
    for char in chars:
        out.append(_ESCAPES.get(next(chars, ""), "") if char == "\\" else char)
    return "".join(out)


def _records(out):
    return [[_unescape(field) for field in line.split("\t")]
            for line in out.splitlines() if line]


class Driver:
    """windriver.exe of one prefix and environment."""

    def __init__(self, wine, path, env):
        self.wine, self.path, self.env = wine, path, env

    def _run(self, *args, timeout_s=60):
        return winelib.run_captured(self.wine, [self.path, *args], env=self.env,
                                    timeout=timeout_s)

    def status_windows(self):
        """Gondrel's status windows: the top-level windows with a Stop button."""
        status, out = self._run("list", "--child", str(STOP_BUTTON))
        return [Window(r[0], r[1], r[4]) for r in _records(out) if len(r) >= 5] \
            if status == 0 else []

    def message_box(self, process, timeout_ms):
        status, out = self._run("msgbox", "--pid", process, "--timeout", str(timeout_ms),
                                timeout_s=timeout_ms / 1000 + 60)
        records = _records(out)
        if status != 0 or not records or len(records[0]) < 3:
            return None
        return MessageBox(*records[0][:3])

    def status_text(self, window):
        status, out = self._run("text", window, str(STATUS_LINE))
        return out.rstrip("\r\n") if status == 0 else None

    def answer_ok(self, box):
        return self._run("answer", box, "OK")[0] == 0

    def close(self, window):
        """WM_CLOSE: Gondrel's window ends at once, and Gondrel still switches off a
        Bluetooth radio that it switched on before it ends."""
        return self._run("close", window)[0] == 0

    def watch_clipboard(self):
        return ClipboardWatch(self)


class ClipboardWatch:
    """`windriver clip-watch` in the background: every text put on the prefix's clipboard
    from its start on, read the moment it is put there. A text is therefore never lost to a
    program that ends at once after copying it (the prefix's clipboard dies with its last
    program, and this one keeps it alive while it runs)."""

    _READY_SECONDS = 30

    def __init__(self, driver):
        self._out = tempfile.TemporaryFile()
        self._process = subprocess.Popen(
            [driver.wine.loader, driver.path, "clip-watch"], stdin=subprocess.DEVNULL,
            stdout=self._out, stderr=subprocess.DEVNULL, env=driver.env,
            start_new_session=True)
        deadline = time.monotonic() + self._READY_SECONDS
        while not self._lines():
            if self._process.poll() is not None or time.monotonic() > deadline:
                self.stop()
                raise LauncherError("The window driver could not watch Wine's clipboard.",
                                    WINE)
            time.sleep(0.02)

    def _lines(self):
        data = os.pread(self._out.fileno(), 1 << 20, 0).decode("utf-8", "replace")
        return data.split("\n")[:-1]  # complete lines only; the first is "ready"

    def latest(self, process=None, wait_seconds=0.0):
        """The last text that Gondrel copied since the start, or None; waits up to
        `wait_seconds` for a first one. Gondrel is the Windows process `process` when
        that is known, else any gondrel.exe. (The desktop's own clipboard manager copies
        too, when it takes over what another X program holds.)"""
        deadline = time.monotonic() + wait_seconds
        while True:
            texts = [text for pid, name, text in
                     (r for r in _records("\n".join(self._lines()[1:])) if len(r) == 3)
                     if pid == process or (process is None and name.lower() == PROGRAM)]
            if texts or time.monotonic() >= deadline:
                return texts[-1] if texts else None
            time.sleep(0.02)

    def stop(self):
        if self._process.poll() is None:
            os.killpg(self._process.pid, signal.SIGKILL)
        self._process.wait()
        self._out.close()
