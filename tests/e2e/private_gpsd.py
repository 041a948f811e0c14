"""A private gpsd for tests and the demo: gpsd's own gpsfake replaying a recording on a
free loopback port (a system gpsd may hold 2947)."""

import os
import signal
import socket
import subprocess

from wine_env import wait_until


def free_port():
    """A loopback port that nothing listens on right now."""
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def start_gpsfake(recording, port=None, log_path=None, timeout=30):
    """Starts gpsfake (looping the recording, a sentence pair every 0.5 s) in a process group
    of its own and waits until its gpsd accepts connections; gives (process, port)."""
    port = port or free_port()
    log = open(log_path, "wb") if log_path else subprocess.DEVNULL
    process = subprocess.Popen(
        ["gpsfake", "-q", "-P", str(port), "-c", "0.5", recording],
        stdin=subprocess.DEVNULL,
        stdout=log,
        stderr=log,
        start_new_session=True,
    )
    if log_path:
        log.close()

    def accepting():
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            return True
        except OSError:
            if process.poll() is not None:
                raise AssertionError(
                    "gpsfake ended (exit %d)%s"
                    % (process.returncode, "; see " + log_path if log_path else "")
                )
            return False

    wait_until(accepting, timeout, 0.1, "gpsfake's gpsd on port %d" % port)
    return process, port


def stop_process_group(process):
    """Ends a process started in a group of its own (gpsfake with its gpsd, gpspipe) the way
    a user's Ctrl-C would, and removes the control socket gpsfake leaves behind."""
    if process.poll() is None:
        os.killpg(process.pid, signal.SIGINT)
    try:
        process.wait(10)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait(10)
    leftover = "/tmp/gpsfake-%d.sock" % process.pid
    if os.path.exists(leftover):
        os.remove(leftover)
