"""Running Windows programs in one Wine prefix.

Wine's background services start with the first program of a server session and keep its
standard streams. No Wine process of ours is ever handed one of our own streams or a pipe:
they get /dev/null or a temporary file, so a launcher whose output goes into a pipe ends
when it is done (`gondrel ... | cat`), and nothing waits for those services. (The window
driver's serve pipes are the one exception, see windriver.py: they are not our streams, and
its answers are framed, so nothing reads them to their end.)"""
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
from dataclasses import dataclass

from . import contract
from .errors import WINE, LauncherError

_SETTINGS = contract.wine_environment()  # tools/wine.env, shared with the shell scripts
OVERRIDES = _SETTINGS["wine_dll_overrides"]
QUIET_DEBUG = _SETTINGS["wine_debug_quiet"]
PROGRAM_DEBUG = _SETTINGS["wine_debug_programs"]  # keeps the loader's missing-DLL message
SERVER_LINGER_SECONDS = 60  # a second run soon after the first finds everything warm
PREFIX_MEGABYTES, PREFIX_SECONDS = 700, 15  # what setting up a prefix takes, as measured
# Debian's own loader first, then whatever wine is on the PATH.
LOADERS = (_SETTINGS["wine_loader"], "wine64", "wine")
SERVERS = (_SETTINGS["wine_server"], "wineserver")
_REG_VALUE = re.compile(r"^ {4}(.+?) {4}(REG_\w+) {4}(.*)$")


@dataclass
class Wine:
    loader: str  # wine64 (or wine)
    server: str  # wineserver
    prefix: str


def windows_path(path):
    """A Unix path as Wine's drive Z: (the whole Unix file system) shows it."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def _first_program(*candidates):
    for candidate in candidates:
        path = candidate if os.path.isabs(candidate) else shutil.which(candidate)
        if path and os.access(path, os.X_OK):
            return path
    return None


def find(prefix):
    loader = _first_program(*LOADERS)
    server = _first_program(*SERVERS)
    if loader is None or server is None:
        raise LauncherError(
            "Wine is not installed: install it (on Debian and Ubuntu: "
            "sudo apt install wine64) and try again.",
            WINE,
        )
    return Wine(loader, server, prefix)


def environment(wine, extra=None, debug=QUIET_DEBUG):
    env = dict(os.environ, WINEPREFIX=wine.prefix, WINEDEBUG=debug, WINEDLLOVERRIDES=OVERRIDES)
    env.update(extra or {})
    return env


def _spawn(wine, command, env=None):
    """Starts `command` with all three streams on /dev/null in a session of its own."""
    return subprocess.Popen(
        command,
        stdin=subprocess.DEVNULL,
        stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL,
        env=env or environment(wine),
        start_new_session=True,
    )


def _detached(wine, command, env=None, timeout=None):
    """Runs `command` as _spawn starts it; its exit code. Killed after `timeout`."""
    with _spawn(wine, command, env) as process:
        try:
            return process.wait(timeout)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
            raise


def run_quiet(wine, args, env=None, timeout=60):
    """A Windows program with nothing to say; its exit code."""
    return _detached(wine, [wine.loader] + args, env, timeout)


class Program:
    """One Windows program started by `command` (the loader, the program, its arguments) in
    a session of its own, its standard output and errors on files, never pipes (see above):
    temporary ones in `scratch` (None: the system's), or `out` for the output."""

    def __init__(self, command, env, cwd=None, out=None, scratch=None):
        self._out = out if out is not None else tempfile.TemporaryFile(dir=scratch)
        self._err = tempfile.TemporaryFile(dir=scratch)
        self.popen = subprocess.Popen(
            [str(word) for word in command],
            cwd=cwd,
            stdin=subprocess.DEVNULL,
            stdout=self._out,
            stderr=self._err,
            env=env,
            start_new_session=True,
        )
        self.pid = self.popen.pid

    def running(self):
        return self.popen.poll() is None

    def wait(self, timeout=None):
        """The exit code; subprocess.TimeoutExpired when it still runs after `timeout` s."""
        return self.popen.wait(timeout)

    @staticmethod
    def _read(stream):
        stream.flush()
        return os.pread(stream.fileno(), os.fstat(stream.fileno()).st_size, 0).decode(
            "utf-8", "replace"
        )

    def stdout(self):
        """What it has written so far."""
        return self._read(self._out)

    def stderr(self):
        return self._read(self._err)

    def kill(self):
        """Ends it and whatever it started in its session."""
        if self.running():
            try:
                os.killpg(self.popen.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        self.popen.wait()

    def close(self):
        self.kill()
        self._out.close()
        self._err.close()


def run_captured(wine, args, env=None, timeout=60):
    """(exit code, standard output as text) of a Windows program; subprocess.TimeoutExpired
    (and the program ended) when it still runs after `timeout` s."""
    program = Program([wine.loader] + args, env or environment(wine))
    try:
        return program.wait(timeout), program.stdout()
    finally:
        program.close()


def _megabytes(folder):
    total = 0
    for root, _, files in os.walk(folder):
        for name in files:
            try:
                total += os.lstat(os.path.join(root, name)).st_blocks * 512
            except OSError:
                pass  # Wine removes files while it works
    return total // 1_000_000


def _wait_saying(process, wine, say, started, progress_seconds, told):
    """Waits for `process`, saying every `progress_seconds` how big the prefix has grown
    (`told` holds what was said last); TimeoutExpired once the set-up as a whole has taken
    more than 300 s."""
    while True:
        try:
            process.wait(progress_seconds)
            return
        except subprocess.TimeoutExpired:
            if time.monotonic() - started > 300:
                raise
            size = _megabytes(wine.prefix)
            text = (
                f"... {size} MB so far"
                if size != told.get("size")
                else "... Wine is finishing the set-up"
            )
            if text != told.get("text"):
                say(text)
            told.update(size=size, text=text)


def create_prefix(wine, say, progress_seconds=2.0):
    """Creates the prefix once, saying how far it got every `progress_seconds` until Wine
    has written all of it (its server ends then); later calls find it ready."""
    if os.path.isfile(os.path.join(wine.prefix, "system.reg")):
        return
    say(
        f"Setting up Gondrel's Wine prefix in {wine.prefix}, only this once: about "
        f"{PREFIX_MEGABYTES} MB, some {PREFIX_SECONDS} seconds..."
    )
    os.makedirs(wine.prefix, exist_ok=True)
    started = time.monotonic()
    steps, told = ([wine.loader, "wineboot", "-i"], [wine.server, "-w"]), {}
    for step in steps:
        process = _spawn(wine, step)
        try:
            _wait_saying(process, wine, say, started, progress_seconds, told)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
            raise LauncherError(f"Wine did not finish setting up {wine.prefix}.", WINE) from None
    if not os.path.isfile(os.path.join(wine.prefix, "system.reg")):
        raise LauncherError(f"Wine could not set up a prefix in {wine.prefix}.", WINE)
    say(
        f"The prefix is ready ({_megabytes(wine.prefix)} MB, "
        f"{time.monotonic() - started:.0f} s)."
    )


def start_server(wine):
    """Starts the prefix's wineserver, detached; False when one is running already."""
    return _detached(wine, [wine.server, f"-p{SERVER_LINGER_SECONDS}"], timeout=30) == 0


def stop_server(wine):
    """Ends every program of the prefix and its server, and waits until it is gone."""
    try:
        _detached(wine, [wine.server, "-k"], timeout=30)
        _detached(wine, [wine.server, "-w"], timeout=30)
    except subprocess.TimeoutExpired:
        raise LauncherError(
            f"Wine's server of {wine.prefix} did not stop; is another Wine "
            "program running in it?",
            WINE,
        ) from None


def reg_values(wine, key):
    """Every value of a registry key, by lower-case name; {} when the key is missing."""
    status, out = run_captured(wine, ["reg", "query", key])
    if status != 0:
        return {}
    values = {}
    for line in out.splitlines():
        match = _REG_VALUE.match(line.rstrip("\r"))
        if match:
            values[match.group(1).lower()] = match.group(3)
    return values


def reg_set(wine, key, name, value):
    if run_quiet(wine, ["reg", "add", key, "/v", name, "/d", value, "/f"]) != 0:
        raise LauncherError(f"Could not set {key}\\{name} in {wine.prefix}.", WINE)
