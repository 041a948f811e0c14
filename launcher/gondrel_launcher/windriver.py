"""The few window-driver commands the launcher needs: find Gondrel's windows and message
box, read the clipboard, answer the box and press Stop. windriver.exe prints records of
tab-separated fields, with tabs, line breaks and backslashes escaped."""
from dataclasses import dataclass

from . import contract
from . import wine as winelib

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

    def clipboard(self):
        status, out = self._run("clip-get")
        return out if status == 0 else None

    def answer_ok(self, box):
        return self._run("answer", box, "OK")[0] == 0

    def stop(self, window):
        return self._run("click", window, str(STOP_BUTTON))[0] == 0
