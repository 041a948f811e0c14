"""wrk in the background against a map server on loopback: distinct links (or one fixed
path) until stopped or its time is up, every answer counted by status."""
import json
import os
import signal
import subprocess
import time

LINKS_SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "distinct_links.lua")


class Flood:
    def __init__(self, url, connections, seconds=60, threads=2, fixed_path=None, hang_seconds=30):
        """An answer that takes longer than hang_seconds counts as a timeout error."""
        self.command = [
            "wrk",
            "-t",
            str(threads),
            "-c",
            str(connections),
            "-d",
            "%ds" % seconds,
            "--timeout",
            "%ds" % hang_seconds,
            "-s",
            LINKS_SCRIPT,
            url,
        ]
        if fixed_path:
            self.command += ["--", "fixed", fixed_path]
        self.process = None

    def __enter__(self):
        self.process = subprocess.Popen(
            self.command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True
        )
        return self

    def __exit__(self, *exc):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()

    def running(self):
        return self.process.poll() is None

    def result(self):
        """Stops wrk (SIGINT makes it report) and returns its counts: answers by status,
        socket errors, seconds, p50_ms and p99_ms."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGINT)
        out, err = self.process.communicate(timeout=60)
        for line in out.splitlines():
            if line.startswith("{"):
                found = json.loads(line)
                found["answers"] = {int(k): v for k, v in found["answers"].items()}
                return found
        raise AssertionError("wrk gave no counts: %s %s" % (out, err))


def access_lines(server):
    """Requests that the server's nginx has logged so far."""
    try:
        with open(os.path.join(server.state, "nginx-access.log"), "rb") as log:
            return log.read().count(b"\n")
    except FileNotFoundError:
        return 0


def state_bytes(state):
    """Bytes on disk of a server's state folder, its logs apart (they grow with any traffic)."""
    total = 0
    for folder, _, files in os.walk(state):
        for name in files:
            if ".log" not in name:
                total += os.lstat(os.path.join(folder, name)).st_blocks * 512
    return total


def wait_until(condition, what, seconds=60):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError("never got to: " + what)
        time.sleep(0.05)


def children_of(pid):
    """The processes whose parent is `pid`."""
    found = []
    for entry in os.listdir("/proc"):
        try:
            with open("/proc/%s/stat" % entry) as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except (OSError, IndexError):
            continue
        if fields[1] == str(pid):
            found.append(int(entry))
    return found
