"""The window driver as the tests use it: the launcher's client (one served windriver.exe
for the whole test file), with answers as records and failures as test failures.

Window handles are kept as the driver prints them ("0x2003e"). Texts are passed to the
driver percent-encoded, so any character reaches it whatever Wine's code page is.
"""

import collections
import os
import subprocess
import threading
import time

from wine_env import Program, env, wait_until
from gondrel_launcher import wine as winelib
from gondrel_launcher import windriver as client
from gondrel_launcher.errors import LauncherError
from gondrel_launcher.windriver import FAILED, NOT_FOUND, OK, USAGE, encode, unescape  # noqa: F401

Window = collections.namedtuple("Window", "hwnd pid visible cls caption")
Child = collections.namedtuple("Child", "hwnd id visible enabled cls text")
MessageBox = collections.namedtuple("MessageBox", "hwnd caption text")


class DriverError(AssertionError):
    pass


_driver, _driver_lock = None, threading.Lock()


def driver():
    """The client of this test process, made on first use."""
    global _driver
    with _driver_lock:
        if _driver is None:
            e = env()
            _driver = client.Driver(
                winelib.Wine(None, None, e.prefix),
                e.windriver,
                dict(os.environ),
                starter=[e.wine_run, e.prefix],
                cwd=e.tools,
            )
        return _driver


def stop_driver():
    """Ends this test process's serve processes, which otherwise live on for 2 s after their
    last command: a test that lets the launcher prepare the prefix (a restart of its server
    for another COM port or display) keeps no Wine program of its own running meanwhile."""
    with _driver_lock:
        running = _driver
    if running is not None:
        running.stop()


def drive(*args, timeout=60, check=True):
    """Runs one driver command: (exit code, stdout). Fails on usage or call errors, and on
    "not found" too unless check is False."""
    command = "windriver " + " ".join(map(str, args))
    try:
        answer = driver().request(*args, timeout_s=timeout)
    except TimeoutError:
        raise DriverError("%s gave no answer within %s s" % (command, timeout)) from None
    except LauncherError as fault:
        raise DriverError("%s: %s" % (command, fault)) from None
    code = answer.status
    if code == USAGE or code == FAILED or (check and code != OK):
        raise DriverError("%s -> %d %s" % (command, code, answer.err.strip()))
    return code, answer.out


def _options(cls=None, title=None, child=None, pid=None, visible=False):
    opts = []
    if cls is not None:
        opts += ["--class", encode(cls)]
    if title is not None:
        opts += ["--title", encode(title)]
    if child is not None:
        opts += ["--child", child]
    if pid is not None:
        opts += ["--pid", pid]
    if visible:
        opts.append("--visible")
    return opts


def wait_window(cls=None, title=None, child=None, visible=False, timeout=20):
    """The handle of the first top-level window that matches; fails after timeout s."""
    code, out = drive(
        "wait",
        *_options(cls, title, child, None, visible),
        "--timeout",
        int(timeout * 1000),
        check=False,
        timeout=timeout + 30
    )
    if code != OK:
        raise AssertionError(
            "no window class=%r title=%r child=%r within %s s; windows: %s"
            % (cls, title, child, timeout, windows())
        )
    return out.strip()


def windows(cls=None, title=None, visible=False):
    """Every top-level window of the desktop (or those that match)."""
    _, out = drive("list", *_options(cls, title, None, None, visible))
    rows = []
    for line in out.splitlines():
        hwnd, pid, vis, c, caption = line.split("\t")
        rows.append(Window(hwnd, int(pid), vis == "1", unescape(c), unescape(caption)))
    return rows


def children(hwnd):
    _, out = drive("children", hwnd)
    rows = []
    for line in out.splitlines():
        h, cid, vis, enabled, c, text = line.split("\t")
        rows.append(Child(h, int(cid), vis == "1", enabled == "1", unescape(c), unescape(text)))
    return rows


def exists(hwnd):
    return drive("gone", hwnd, "--timeout", 0, check=False)[0] != OK


def wait_gone(hwnd, timeout=20):
    code, _ = drive(
        "gone", hwnd, "--timeout", int(timeout * 1000), check=False, timeout=timeout + 30
    )
    if code != OK:
        raise AssertionError("window %s still there after %s s" % (hwnd, timeout))


def text(hwnd, control=None):
    """The exact text of a window, or of its control with that id."""
    args = ["text", hwnd] + ([control] if control is not None else [])
    return drive(*args)[1]


def state(hwnd, control=None):
    """{"enabled": bool, "visible": bool, "checked": 0|1|2}."""
    args = ["state", hwnd] + ([control] if control is not None else [])
    pairs = dict(item.split("=") for item in drive(*args)[1].split())
    return {
        "enabled": pairs["enabled"] == "1",
        "visible": pairs["visible"] == "1",
        "checked": int(pairs["checked"]),
    }


def image(hwnd, control, icon=False):
    """The picture handle a static control shows (STM_GETIMAGE), as a number."""
    return int(drive("image", hwnd, control, *(["--icon"] if icon else []))[1].strip(), 16)


def items(hwnd, control):
    """(selected index or -1, [item texts]) of a combo box or list box."""
    lines = drive("items", hwnd, control)[1].splitlines()
    return int(lines[0]), [unescape(line) for line in lines[1:]]


def click(hwnd, control, send=False):
    drive("click", hwnd, control, *(["--send"] if send else []))


def command(hwnd, command_id, menu_command=False, code=0):
    drive("command", hwnd, command_id, "--code", code, *(["--menu"] if menu_command else []))


def close(hwnd):
    drive("close", hwnd)


def key(hwnd, name, char=False):
    drive("key", hwnd, name, *(["--char"] if char else []))


def set_text(hwnd, control, value):
    drive("settext", hwnd, control, encode(value))


def select(hwnd, control, index):
    drive("select", hwnd, control, index)


def message(hwnd, msg, wparam=0, lparam=0, post=False):
    """Sends a window message (a number or "reg:NAME") and gives its result (None if posted)."""
    if isinstance(msg, str) and msg.startswith("reg:"):
        msg = "reg:" + encode(msg[4:])
    out = drive("message", hwnd, msg, wparam, lparam, *(["--post"] if post else []))[1]
    return None if post else int(out)


def wait_message_box(title=None, timeout=20):
    """The first message box (optionally with that caption) to appear."""
    code, out = drive(
        "msgbox",
        *_options(None, title),
        "--timeout",
        int(timeout * 1000),
        check=False,
        timeout=timeout + 30
    )
    if code != OK:
        raise AssertionError(
            "no message box titled %r within %s s; windows: %s" % (title, timeout, windows())
        )
    hwnd, caption, body = out.rstrip("\n").split("\t")
    return MessageBox(hwnd, unescape(caption), unescape(body))


MESSAGE_BOX_ICON = 1088  # the static of a message box that shows its icon (its text is 0xFFFF)


def message_box_icon(box):
    """The icon a message box shows, as a handle number; 0 for a box without an icon."""
    return image(box.hwnd, MESSAGE_BOX_ICON, icon=True)


def answer(box, button="OK"):
    """Presses a message box's button (OK, YES, NO, CANCEL... or an id)."""
    drive("answer", box.hwnd if isinstance(box, MessageBox) else box, button)


def clipboard():
    """The CF_UNICODETEXT on the clipboard, or None when there is none."""
    code, out = drive("clip-get", check=False)
    return out if code == OK else None


def set_clipboard(value):
    drive("clip-set", encode(value))


def clear_clipboard():
    drive("clip-clear")


class ClipboardWatch:
    """Listens for the next change of the clipboard from the moment it is made (the listener
    is up when the constructor returns); wait() gives the new text and the time.monotonic()
    at which the change was seen, without polling."""

    def __init__(self, timeout=60):
        self.program = driver().start(
            "clip-wait", "--timeout", int(timeout * 1000), scratch=env().scratch
        )
        if client.wait_ready(self.program) != "ready":
            self.program.close()
            raise AssertionError("the clipboard listener did not start")
        self.timeout = timeout

    def wait(self):
        try:
            code = self.program.wait(self.timeout + 30)
        except subprocess.TimeoutExpired:
            code = None
        seen = time.monotonic()
        out = self.program.stdout()
        self.program.close()
        if code != OK:
            raise AssertionError("the clipboard did not change (windriver clip-wait -> %s)" % code)
        return out[len("ready\n") :], seen


def wait_text(hwnd, control, expected, timeout=20):
    """Waits until a control shows exactly that text."""
    seen = []

    def probe():
        seen.append(text(hwnd, control))
        return seen[-1] == expected

    try:
        wait_until(probe, timeout, what="text %r" % expected)
    except AssertionError:
        raise AssertionError(
            "control %s of %s never showed %r; last %r" % (control, hwnd, expected, seen[-1:])
        )


class DesktopKeeper:
    """A hidden window process that keeps the prefix's desktop, and so the clipboard, alive
    between programs (it is lost about a second after the last window-owning process ends).
    Use as a context manager, or start() / stop().

    With `hold` (a Windows path) it also holds that file open while it runs, from before its
    window shows: without sharing it, as a save swapping the file in does, or with `shared`
    as a reader does. stop() lets go of it."""

    TITLE = "e2e desktop keeper"

    def __init__(self, title=TITLE, hold=None, shared=False):
        self.title, self.hold, self.shared = title, hold, shared

    def start(self):
        arguments = ["keeper", "--title", encode(self.title)]
        if self.hold:
            arguments += ["--hold", encode(self.hold)] + (["--shared"] if self.shared else [])
        self.program = Program(env().windriver, arguments, cwd=env().tools)
        self.hwnd = wait_window(title=self.title)
        return self

    def stop(self):
        if self.program.running():
            close(self.hwnd)
            try:
                self.program.wait(10)
            except AssertionError:
                pass
        self.program.close()

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()
