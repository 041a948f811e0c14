"""Where the programs, the Wine prefix and the samples are, and how programs run in it.

Every Windows program runs as a Linux subprocess of wine-run.sh, started by the launcher's
process runner with its standard streams on files: Wine's background services may inherit a
pipe and hold it open for ever, so nothing here reads a Wine program through a pipe to its
end. The subprocess is the Wine process itself, so its Linux exit status is the program's
exit code and /proc shows its CPU time.
"""

import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(REPO, "launcher"))

from gondrel_launcher import wine as winelib  # noqa: E402


def _required(name):
    value = os.environ.get(name)
    if not value:
        raise RuntimeError(
            "%s is not set: run the e2e tests through ctest in the win or win32 tree, or set "
            "GONDREL_BIN, WINEPREFIX, GONDREL_WINE_RUN and GONDREL_SAMPLES (see README.md)" % name
        )
    return value


class WineEnv:
    """The paths of one win build tree, read from the environment."""

    def __init__(self):
        # Absolute: programs start with their own folder as the working directory.
        self.bin = os.path.abspath(_required("GONDREL_BIN"))
        self.prefix = os.path.abspath(_required("WINEPREFIX"))
        self.wine_run = os.environ.get("GONDREL_WINE_RUN") or os.path.join(
            REPO, "tools", "wine-run.sh"
        )
        self.samples = os.environ.get("GONDREL_SAMPLES") or os.path.join(REPO, "samples", "nmea")
        self.tools = os.environ.get("GONDREL_TOOLS") or os.path.join(
            os.path.dirname(self.bin), "tools"
        )
        self.map_host = os.environ.get("GONDREL_MAP_HOST", "map.gondrel.example")
        self.windriver = os.path.join(self.tools, "windriver.exe")
        self.scratch = os.path.join(self.prefix, "e2e")
        os.makedirs(self.scratch, exist_ok=True)

    def sample(self, name):
        return os.path.join(self.samples, name)


_env = None


def env():
    global _env
    if _env is None:
        _env = WineEnv()
    return _env


class Program(winelib.Program):
    """One Windows program started in the prefix; output goes to temporary files."""

    def __init__(self, program, args=(), cwd=None, extra_env=None):
        e = env()
        self.name = os.path.basename(program)
        super().__init__(
            [e.wine_run, e.prefix, program, *args],
            dict(os.environ, **(extra_env or {})),
            cwd=cwd or os.path.dirname(program) or None,
            scratch=e.scratch,
        )

    def wait(self, timeout=30):
        """The exit code; fails the test when the program is still running after timeout s."""
        try:
            return super().wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(
                "%s still running after %s s; stderr: %s"
                % (self.name, timeout, self.stderr()[-800:])
            )

    def cpu_seconds(self):
        """User plus system CPU time of the process (all its threads) so far."""
        return cpu_seconds(self.pid)


def cpu_seconds(pid):
    """User plus system CPU time of a Linux process (all its threads) so far."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def wineserver_pid(prefix=None):
    """The Linux pid of the wineserver of the prefix (or of `prefix`), or None when none runs."""
    wanted = ("WINEPREFIX=" + (prefix or env().prefix)).encode()
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/comm" % name) as f:
                if not f.read().startswith("wineserver"):
                    continue
            with open("/proc/%s/environ" % name, "rb") as f:
                if wanted in f.read().split(b"\0"):
                    return int(name)
        except OSError:
            continue
    return None


def run(program, args=(), cwd=None, timeout=30, extra_env=None):
    """Runs a program to its end: (exit code, stdout, stderr)."""
    p = Program(program, args, cwd, extra_env)
    try:
        code = p.wait(timeout)
        return code, p.stdout(), p.stderr()
    finally:
        p.close()


def wait_until(probe, timeout=20.0, interval=0.05, what="the condition"):
    """Calls probe until it returns something true and returns that; fails after timeout s."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise AssertionError("timed out after %s s waiting for %s" % (timeout, what))
        time.sleep(interval)
