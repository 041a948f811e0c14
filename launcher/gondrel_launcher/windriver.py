"""The few window-driver commands the launcher needs: find Gondrel's windows and message
box, follow the clipboard, answer the box and close the window. windriver.exe prints records
of tab-separated fields, with tabs, line breaks and backslashes escaped."""
import contextlib
import os
import signal
import subprocess
import time
from dataclasses import dataclass

from . import contract
from . import wine as winelib
from .errors import WINE, LauncherError

STOP_BUTTON = contract.resources("gondrel").id("IDC_STOP")
STATUS_LINE = contract.resources("gondrel").id("IDC_STATUS_LINE")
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
    return [[_unescape(field) for field in line.split("\t")] for line in out.splitlines() if line]


class Driver:
    """windriver.exe of one prefix and environment."""

    def __init__(self, wine, path, env):
        self.wine, self.path, self.env = wine, path, env

    def _run(self, *args, timeout_s=60, deadline=None):
        """(exit code, output) of one command; TimeoutError when it is still running at
        `deadline` (a monotonic time, or None), and is stopped then."""
        timeout = timeout_s if deadline is None else min(timeout_s, deadline - time.monotonic())
        if timeout <= 0:
            raise TimeoutError
        try:
            return winelib.run_captured(
                self.wine, [self.path, *args], env=self.env, timeout=timeout
            )
        except subprocess.TimeoutExpired:
            if timeout < timeout_s:
                raise TimeoutError from None
            raise

    def status_windows(self, deadline=None):
        """Gondrel's status windows: the top-level windows with a Stop button. TimeoutError
        at `deadline`, as _run says."""
        status, out = self._run("list", "--child", str(STOP_BUTTON), deadline=deadline)
        return (
            [Window(r[0], r[1], r[4]) for r in _records(out) if len(r) >= 5] if status == 0 else []
        )

    def message_box(self, process, timeout_ms):
        status, out = self._run(
            "msgbox",
            "--pid",
            process,
            "--timeout",
            str(timeout_ms),
            timeout_s=timeout_ms / 1000 + 60,
        )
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

    def watch_clipboard(self, deadline=None):
        """A ClipboardWatch, once it watches; TimeoutError when that is not by `deadline`
        (a monotonic time, or None)."""
        return ClipboardWatch(self, deadline)


class ClipboardWatch:
    """`windriver clip-watch` in the background: every text put on the prefix's clipboard
    from its start on, read the moment it is put there. A text is therefore never lost to a
    program that ends at once after copying it (the prefix's clipboard dies with its last
    program, and this one keeps it alive while it runs).

    Runs at the same time share the clipboard, and a watch can come to read a copy only
    once the next one has replaced it. So every watch writes into a file of the prefix's
    folder of watches, and each run reads them all: what one was late for, another read."""

    _READY_SECONDS = 30

    def __init__(self, driver, deadline=None):
        folder = os.path.join(driver.wine.prefix, _WATCH_FOLDER)
        os.makedirs(folder, exist_ok=True)
        _remove_stale_watches(folder)
        self._path = os.path.join(folder, f"{os.getpid()}.watch")
        self._out = open(self._path, "w+b")
        # Only what the others record from now on: a Windows process id is used again
        # once its process has ended.
        self._others = {
            path: os.path.getsize(path) for path in _watch_files(folder) if path != self._path
        }
        self._folder = folder
        self._process = subprocess.Popen(
            [driver.wine.loader, driver.path, "clip-watch"],
            stdin=subprocess.DEVNULL,
            stdout=self._out,
            stderr=subprocess.DEVNULL,
            env=driver.env,
            start_new_session=True,
        )
        ready_by = time.monotonic() + self._READY_SECONDS
        while not _complete_lines(self._path, 0):
            if deadline is not None and time.monotonic() >= deadline:
                self.stop()
                raise TimeoutError
            if self._process.poll() is not None or time.monotonic() > ready_by:
                self.stop()
                raise LauncherError("The window driver could not watch Wine's clipboard.", WINE)
            time.sleep(0.02)

    def _copies(self):
        """(Windows process id, text) of every copy recorded by this watch, then by the
        others since this one started."""
        lines = _complete_lines(self._path, 0)
        for path in _watch_files(self._folder):
            if path != self._path:
                lines += _complete_lines(path, self._others.get(path, 0))
        return [(r[0], r[2]) for r in _records("\n".join(lines)) if len(r) == 3]

    def text_of(self, processes, wait_seconds=0.0):
        """The text that Gondrel copied since the start, or None; waits up to
        `wait_seconds` for a first one. Gondrel is one of the Windows processes
        `processes`: other runs' Gondrels copy into the same clipboard, and so does the
        desktop's own clipboard manager, when it takes over what another X program
        holds."""
        deadline = time.monotonic() + wait_seconds
        while True:
            texts = [text for pid, text in self._copies() if pid in processes]
            if texts or time.monotonic() >= deadline:
                return texts[0] if texts else None
            time.sleep(0.02)

    def stop(self):
        if self._process.poll() is None:
            os.killpg(self._process.pid, signal.SIGKILL)
        self._process.wait()
        self._out.close()
        with contextlib.suppress(FileNotFoundError):
            os.remove(self._path)


_WATCH_FOLDER = "gondrel-clipboard"


def _watch_files(folder):
    try:
        return [
            os.path.join(folder, name) for name in os.listdir(folder) if name.endswith(".watch")
        ]
    except FileNotFoundError:
        return []


def _complete_lines(path, offset):
    """The complete lines of a watch's file from byte `offset` on; [] once it is gone."""
    try:
        with open(path, "rb") as file:
            data = os.pread(file.fileno(), 1 << 20, offset)
    except FileNotFoundError:
        return []
    return data.decode("utf-8", "replace").split("\n")[:-1]


def _remove_stale_watches(folder):
    """The files of runs that ended without removing theirs (killed)."""
    for path in _watch_files(folder):
        pid = os.path.basename(path).split(".")[0]
        try:
            os.kill(int(pid), 0)
        except (ValueError, ProcessLookupError):
            with contextlib.suppress(FileNotFoundError):  # another run removed it first
                os.remove(path)
        except PermissionError:
            pass  # another user's run, alive
