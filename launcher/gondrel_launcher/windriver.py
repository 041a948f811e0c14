"""The window driver from Python, for the launcher and the end-to-end tests alike.

windriver.exe answers many commands in one process (`windriver serve`): a start costs about
a tenth of a second, a served command a few milliseconds. Each command is one line of words
separated by single spaces, written as on its command line, texts percent-encoded (encode());
each answer is a line "answer CODE OUTBYTES ERRBYTES" and then exactly that many bytes of
output and of messages. Output records are lines of tab-separated fields, with tabs, line
breaks and backslashes escaped (records(), unescape()). Window handles stay as the driver
prints them ("0x2003e").

The serve pipes are read by their framing, never to their end: a Wine service that came to
hold one open (see wine.py) therefore keeps nobody waiting."""
import contextlib
import os
import select
import signal
import subprocess
import threading
import time
import urllib.parse
from dataclasses import dataclass

from . import contract
from . import wine as winelib
from .errors import WINE, LauncherError

STOP_BUTTON = contract.resources("gondrel").id("IDC_STOP")
STATUS_LINE = contract.resources("gondrel").id("IDC_STATUS_LINE")
OK, NOT_FOUND, USAGE, FAILED = 0, 1, 2, 3  # the driver's exit codes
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


@dataclass
class Answer:
    status: int  # OK, NOT_FOUND, USAGE or FAILED
    out: str
    err: str  # the driver's messages ("windriver: ..." lines)


def encode(text):
    """A text argument, percent-encoded UTF-8: it reaches the driver intact whatever Wine's
    code page is, and is one word without spaces."""
    return urllib.parse.quote(text, safe="")


def unescape(field):
    out, chars = [], iter(field)
    for char in chars:
        out.append(_ESCAPES.get(next(chars, ""), "") if char == "\\" else char)
    return "".join(out)


def records(out):
    """The output's lines as lists of unescaped fields."""
    return [[unescape(field) for field in line.split("\t")] for line in out.splitlines() if line]


def _text(data):
    return data.decode("utf-8", "replace")


class _Lost(Exception):
    """The serve process ended before it answered."""


class _Server:
    """One `windriver serve` process."""

    def __init__(self, command, env, cwd):
        self.process = subprocess.Popen(
            [*command, "serve"],
            cwd=cwd,
            stdin=subprocess.PIPE,
            stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL,
            env=env,
            start_new_session=True,
        )
        self._buffer = b""

    def ask(self, line, timeout):
        """The Answer to one command line; TimeoutError when none came within `timeout` s
        (the process is ended then), _Lost when the process ended first."""
        try:
            self.process.stdin.write(line.encode("utf-8") + b"\n")
            self.process.stdin.flush()
        except (BrokenPipeError, OSError):
            raise _Lost from None
        until = time.monotonic() + timeout
        self._read_until(lambda data: b"\n" in data, until)
        header = self._buffer.index(b"\n") + 1
        words = self._buffer[: header - 1].decode("ascii", "replace").split(" ")
        if len(words) != 4 or words[0] != "answer" or not all(w.isdigit() for w in words[1:]):
            self.stop()
            raise LauncherError(f"The window driver answered {line!r} with {words!r}.", WINE)
        status, out_size, err_size = map(int, words[1:])
        end = header + out_size + err_size
        self._read_until(lambda data: len(data) >= end, until)
        body, self._buffer = self._buffer[header:end], self._buffer[end:]
        return Answer(status, _text(body[:out_size]), _text(body[out_size:]))

    def _read_until(self, complete, until):
        """Reads until complete(what was read) holds."""
        stream = self.process.stdout.fileno()
        while not complete(self._buffer):
            left = until - time.monotonic()
            if left <= 0:
                self.stop()
                raise TimeoutError
            # A short wait at a time: a Wine service holding the pipe would hide its end.
            if select.select([stream], [], [], min(left, 0.5))[0]:
                data = os.read(stream, 1 << 16)
                if not data:
                    raise _Lost
                self._buffer += data
            elif self.process.poll() is not None:
                raise _Lost

    def alive(self):
        return self.process.poll() is None

    def stop(self):
        if self.alive():
            with contextlib.suppress(ProcessLookupError):
                os.killpg(self.process.pid, signal.SIGKILL)
        self.process.wait()
        for stream in (self.process.stdin, self.process.stdout):
            with contextlib.suppress(OSError):
                stream.close()


class Driver:
    """windriver.exe of one prefix and environment. Its commands go to a long-lived serve
    process; a thread that asks while another waits for an answer gets a second one, and a
    process that ended is replaced (one ends by itself after 2 s without a command, so that
    it never keeps the prefix's server up). `starter` is what runs a Windows program (default: the
    Wine loader); `cwd` the driver's working directory."""

    def __init__(self, wine, path, env, starter=None, cwd=None):
        self.wine, self.path, self.env, self.cwd = wine, path, env, cwd
        self.command = [*(starter or [wine.loader]), path]
        self._idle, self._lock = [], threading.Lock()

    def request(self, *args, timeout_s=60, deadline=None):
        """The Answer to one command (its words as on the command line). A serve process
        that ended before it answered (as when the prefix's server was stopped) is replaced
        and asked once more. TimeoutError when no answer came within `timeout_s`, or by
        `deadline` (a monotonic time, or None)."""
        words = [str(arg) for arg in args]
        if any(char in word for word in words for char in " \r\n"):
            raise ValueError(f"window driver words cannot hold spaces or line breaks: {words}")
        timeout = timeout_s if deadline is None else min(timeout_s, deadline - time.monotonic())
        if timeout <= 0:
            raise TimeoutError
        for attempt in (1, 2):
            server = self._take()
            try:
                answer = server.ask(" ".join(words), timeout)
            except _Lost:
                server.stop()
                if attempt == 2:
                    raise LauncherError(
                        f"The window driver ended without answering {' '.join(words)}.", WINE
                    ) from None
                continue
            self._give_back(server)
            return answer

    def _take(self):
        with self._lock:
            while self._idle:
                server = self._idle.pop()
                if server.alive():
                    return server
                server.stop()
        return _Server(self.command, self.env, self.cwd)

    def _give_back(self, server):
        with self._lock:
            self._idle.append(server)

    def stop(self):
        """Ends the serve processes (they end by themselves with this program, too)."""
        with self._lock:
            idle, self._idle = self._idle, []
        for server in idle:
            server.stop()

    def start(self, *args, out=None, scratch=None):
        """A command of its own process in the background (one whose output streams:
        clip-wait, clip-watch, keeper, run) as a wine.Program."""
        return winelib.Program(
            [*self.command, *args], self.env, cwd=self.cwd, out=out, scratch=scratch
        )

    def _run(self, *args, timeout_s=60, deadline=None):
        answer = self.request(*args, timeout_s=timeout_s, deadline=deadline)
        return answer.status, answer.out

    def status_windows(self, deadline=None):
        """Gondrel's status windows: the top-level windows with a Stop button. TimeoutError
        at `deadline`, as request() says."""
        status, out = self._run("list", "--child", str(STOP_BUTTON), deadline=deadline)
        return (
            [Window(r[0], r[1], r[4]) for r in records(out) if len(r) >= 5] if status == 0 else []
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
        found = records(out)
        if status != 0 or not found or len(found[0]) < 3:
            return None
        return MessageBox(*found[0][:3])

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


def wait_ready(program, deadline=None, ready_seconds=30):
    """Waits until a background command has written its first line ("ready", a window
    handle) and gives that line; TimeoutError at `deadline` (a monotonic time, or None);
    None when the command ended first or did not get ready within `ready_seconds`. The
    command is still running when this returns a line."""
    ready_by = time.monotonic() + ready_seconds
    while "\n" not in (out := program.stdout()):
        if deadline is not None and time.monotonic() >= deadline:
            raise TimeoutError
        if not program.running() or time.monotonic() > ready_by:
            return None
        time.sleep(0.02)
    return out.split("\n", 1)[0]


class ClipboardWatch:
    """`windriver clip-watch` in the background: every text put on the prefix's clipboard
    from its start on, read the moment it is put there. A text is therefore never lost to a
    program that ends at once after copying it (the prefix's clipboard dies with its last
    program, and this one keeps it alive while it runs).

    Runs at the same time share the clipboard, and a watch can come to read a copy only
    once the next one has replaced it. So every watch writes into a file of the prefix's
    folder of watches, and each run reads them all: what one was late for, another read."""

    def __init__(self, driver, deadline=None):
        folder = os.path.join(driver.wine.prefix, _WATCH_FOLDER)
        os.makedirs(folder, exist_ok=True)
        _remove_stale_watches(folder)
        self._path = os.path.join(folder, f"{os.getpid()}.watch")
        # Only what the others record from now on: a Windows process id is used again
        # once its process has ended.
        self._others = {
            path: os.path.getsize(path) for path in _watch_files(folder) if path != self._path
        }
        self._folder = folder
        self._program = driver.start("clip-watch", out=open(self._path, "w+b"))
        try:
            ready = wait_ready(self._program, deadline)
        except TimeoutError:
            self.stop()
            raise
        if ready is None:
            self.stop()
            raise LauncherError("The window driver could not watch Wine's clipboard.", WINE)

    def _copies(self):
        """(Windows process id, text) of every copy recorded by this watch, then by the
        others since this one started."""
        lines = _complete_lines(self._path, 0)
        for path in _watch_files(self._folder):
            if path != self._path:
                lines += _complete_lines(path, self._others.get(path, 0))
        return [(r[0], r[2]) for r in records("\n".join(lines)) if len(r) == 3]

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
        self._program.close()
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
