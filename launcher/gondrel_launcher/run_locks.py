"""Locks that let runs share one prefix. A run holds a lock file of its COM port for as long
as it runs, so that no other run links that port to its own receiver, and a shared lock on
the prefix, so that no other run restarts Wine under its Gondrel (a restart takes the lock
for itself alone). The locks are flock(2) locks: the system drops them when a run ends,
however it ends, so a killed run never leaves a port taken."""
import fcntl
import os
import time

from .errors import NO_FIX, SOURCE, LauncherError

_TICK = 0.05  # how often a wait tries the lock again and looks at the source


class Hold:
    """One lock file, locked."""

    def __init__(self, fd):
        self._fd = fd

    def release(self):
        if self._fd is not None:
            os.close(self._fd)  # closing the file drops its lock
            self._fd = None

    def share(self):
        """Turns a lock of one's own into a shared one."""
        fcntl.flock(self._fd, fcntl.LOCK_SH)


def try_lock(path, exclusive=True):
    """The lock of `path` (made when missing), or None when another run holds it."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    fd = os.open(path, os.O_RDWR | os.O_CREAT | os.O_CLOEXEC, 0o600)
    try:
        fcntl.flock(fd, (fcntl.LOCK_EX if exclusive else fcntl.LOCK_SH) | fcntl.LOCK_NB)
    except BlockingIOError:
        os.close(fd)
        return None
    return Hold(fd)


def wait_for(take, waiting, timed_out, deadline=None, check=None, say=print):
    """What `take()` gives once it gives something: it is tried again and again, `waiting`
    said once when the first try fails. At `deadline` (a monotonic time, None for none)
    LauncherError(`timed_out`, NO_FIX); `check()`, when given, is called between tries and
    raises when the source has gone away."""
    held = take()
    if held is not None:
        return held
    say(waiting)
    while True:
        if deadline is not None and time.monotonic() >= deadline:
            raise LauncherError(timed_out, NO_FIX)
        if check is not None:
            check()
        time.sleep(_TICK if deadline is None else max(0.0, min(_TICK, deadline - time.monotonic())))
        held = take()
        if held is not None:
            return held


def raising(gone):
    """A check for wait_for from `gone` (None, or a source's went-away check, which tells
    the reason): LauncherError(reason, SOURCE) once there is one."""

    def check():
        reason = gone() if gone is not None else None
        if reason:
            raise LauncherError(reason, SOURCE)

    return check
