"""One run of gondrel.exe, watched through the window driver: its status line, its message
box and what it put on the clipboard. Headless, the launcher answers the box as the user
would; with a display the user does. Either way the text is taken from the clipboard the
moment Gondrel copies it (before its box even appears), so no timing of the user's OK can
lose it.

Other runs may share the prefix's desktop and clipboard: Gondrel starts under the window
driver's "run", which names the Windows process ids of Gondrel (and of a shortcut
starter), and only windows and texts of those processes are taken as this run's."""
import os
import signal
import subprocess
import tempfile
import time
from dataclasses import dataclass

from . import contract
from . import wine as winelib
from .errors import GONDREL_ERROR, INTERRUPTED, NO_FIX, OK, SOURCE, WINE, LauncherError

SUCCESS_CAPTION = contract.resources("gondrel").string("IDS_SUCCESS_CAPTION")
MISSING_DLL_STATUS = 53  # the low byte of STATUS_DLL_NOT_FOUND
_START_SECONDS = 60  # time for a cold prefix to show the status window
_STOP_SECONDS = 20  # time Gondrel has to end after its window was closed
# ... and when it has no radio to switch off: hardly any, and this is part of the time-out.
# (Without a window manager, Wine's X11 driver waits 2 s for a manager to take back a
# window that it hides, and Gondrel ends only then.)
_RADIOLESS_STOP_SECONDS = 0.2
_LOOK_MS = 400  # how long one look for the message box waits: the pace of the checks
_DRIVER_SECONDS = 0.15  # what one run of the window driver costs besides its own wait
_COPY_SECONDS = 5  # time for the copied text to reach the watch once the box is up


@dataclass
class Outcome:
    exit_code: int
    copied: str | None = None  # the clipboard text after a report
    message: str | None = None  # the text of Gondrel's message box
    status: int | None = None  # the program's own exit status when it showed no window


class _SourceGone(Exception):
    pass


def _launch(wine, driver, command, env, log, started):
    """Starts `command` through the window driver's "run", which writes a line "pid\tN" into
    `started` for the program and each program it starts, and ends with its exit code."""
    return subprocess.Popen(
        [wine.loader, driver.path, "run", winelib.windows_path(command[0]), *command[1:]],
        stdin=subprocess.DEVNULL,
        stdout=started,
        stderr=log,
        env=env,
        start_new_session=True,
    )


def _own_processes(started):
    """The Windows process ids that "run" has named so far."""
    text = os.pread(started.fileno(), 1 << 16, 0).decode("utf-8", "replace")
    return {line.split("\t")[1] for line in text.split("\n")[:-1] if line.startswith("pid\t")}


def _check(deadline, gone):
    """Raises once the time is up or the source has gone away."""
    if gone is not None:
        reason = gone()
        if reason:
            raise _SourceGone(reason)
    if deadline is not None and time.monotonic() >= deadline:
        raise TimeoutError


def _find_own_window(driver, process, started, deadline, gone):
    """Gondrel's status window, or None when Gondrel ended without one."""
    limit = time.monotonic() + _START_SECONDS
    while process.poll() is None and time.monotonic() < limit:
        ours = _own_processes(started)
        for window in driver.status_windows(deadline) if ours else ():
            if window.process in ours:
                return window
        _check(deadline, gone)
        time.sleep(0.05)
    return None


def _time_left(deadline):
    """Seconds until `deadline` less what a window driver run costs: what a look may wait
    so that it ends by the deadline."""
    if deadline is None:
        return _LOOK_MS / 1000
    return min(_LOOK_MS / 1000, deadline - time.monotonic() - _DRIVER_SECONDS)


def _wait_for_box(driver, process, window, deadline, say, gone):
    """Gondrel's message box, or None when Gondrel ended without one. Raises TimeoutError
    at `deadline` (a monotonic time, or None for no limit), _SourceGone when `gone` says
    so."""
    status = None
    while process.poll() is None:
        _check(deadline, gone)
        left = _time_left(deadline)
        if left <= 0:  # too late for another look: wait for the deadline itself
            time.sleep(min(0.05, max(0.0, deadline - time.monotonic())))
            continue
        box = driver.message_box(window.process, int(left * 1000))
        if box is not None and box.text:  # a box just being made has no text yet
            return box
        if say is not None and _time_left(deadline) > 0:
            text = driver.status_text(window.handle)
            if text and text != status:
                say(text)
                status = text
    return None


def _end(driver, process, window, wait_seconds):
    """Closes Gondrel's window, which ends it at once (after its Bluetooth switch-off),
    and kills Gondrel when it does not end within `wait_seconds` (at once without a window
    to close)."""
    try:
        if window is None:
            raise subprocess.TimeoutExpired(process.args, 0)
        driver.close(window.handle)
        process.wait(wait_seconds)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()


def _failure(status, log):
    log.seek(0)
    details = log.read().decode("utf-8", "replace").strip()
    if status == MISSING_DLL_STATUS:
        raise LauncherError(
            "gondrel.exe could not start: a DLL it needs is missing"
            + (f":\n{details}" if details else "."),
            WINE,
        )
    return Outcome(GONDREL_ERROR, message=details or None, status=status)


def run(wine, driver, command, env, answer, deadline=None, say=None, gone=None, radio=True):
    """Runs Gondrel to its end: `command` is gondrel.exe and its arguments, or a program
    that starts it. `answer`: dismiss the message box ourselves (headless); otherwise the
    user does. `deadline`: the monotonic time at which Gondrel is stopped. `say` receives
    the status line's changes, when given. `gone`, when given, is asked now and then
    whether the source went away; its answer is the reason (exit SOURCE). `radio`: Gondrel
    may switch the Bluetooth radio on, so a stop gives it time to switch it off again."""
    if deadline is not None and time.monotonic() >= deadline:
        return Outcome(NO_FIX)
    stop_seconds = _STOP_SECONDS if radio else _RADIOLESS_STOP_SECONDS
    if deadline is not None:
        # Closing takes that long (and without a radio, so does the end): on time.
        deadline -= _DRIVER_SECONDS + (0 if radio else stop_seconds)
    try:
        watch = driver.watch_clipboard(deadline)
    except TimeoutError:
        return Outcome(NO_FIX)
    try:
        with tempfile.TemporaryFile() as log, tempfile.TemporaryFile() as started:
            process = _launch(wine, driver, command, env, log, started)
            return _watched(
                driver, process, log, started, watch, answer, deadline, say, gone, stop_seconds
            )
    finally:
        watch.stop()


def _watched(driver, process, log, started, watch, answer, deadline, say, gone, stop_seconds):
    window = None
    try:
        window = _find_own_window(driver, process, started, deadline, gone)
        if window is None and process.poll() is None:
            _end(driver, process, None, 0)
            raise LauncherError("Gondrel's window did not appear.", WINE)
        if window is None:
            # Gondrel ended before its window was seen: a quick fix, answered at once.
            copied = (
                watch.text_of(_own_processes(started), 1.0) if process.returncode == 0 else None
            )
            return Outcome(OK, copied=copied) if copied else _failure(process.returncode, log)
        box = _wait_for_box(driver, process, window, deadline, say, gone)
    except TimeoutError:
        _end(driver, process, window, stop_seconds)
        return Outcome(NO_FIX)
    except _SourceGone as fault:
        _end(driver, process, window, stop_seconds)
        raise LauncherError(str(fault), SOURCE) from None
    except KeyboardInterrupt:
        _end(driver, process, window, stop_seconds)
        return Outcome(INTERRUPTED)
    if box is None:
        # Gondrel ended before we saw its box: a user quicker than our look at it.
        copied = watch.text_of({window.process}, 1.0) if process.wait() == 0 else None
        return Outcome(OK, copied=copied) if copied else Outcome(GONDREL_ERROR)
    success = box.caption == SUCCESS_CAPTION
    copied = watch.text_of({window.process}, _COPY_SECONDS) if success else None
    try:
        if answer:
            driver.answer_ok(box.handle)
        _wait_for_end(process, deadline)
    except (TimeoutError, KeyboardInterrupt):
        # The box is the run's answer whatever comes now: dismissed, Gondrel ends.
        driver.answer_ok(box.handle)
        _end(driver, process, window, stop_seconds)
    if not success:
        return Outcome(GONDREL_ERROR, message=box.text)
    return Outcome(OK, copied=copied, message=box.text)


def _wait_for_end(process, deadline):
    """Waits for Gondrel to end; TimeoutError at `deadline` (None: no limit)."""
    try:
        process.wait(None if deadline is None else max(0.0, deadline - time.monotonic()))
    except subprocess.TimeoutExpired:
        raise TimeoutError from None
