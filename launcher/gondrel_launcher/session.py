"""One run of gondrel.exe, watched through the window driver: its status line, its message
box and what it put on the clipboard. Headless, the launcher answers the box as the user
would; with a display the user does, and the launcher only reads the clipboard while the
box is up, because Wine's clipboard dies with the last program of the prefix."""
import os
import signal
import subprocess
import tempfile
import time
from dataclasses import dataclass

from . import contract
from .errors import GONDREL_ERROR, INTERRUPTED, NO_FIX, OK, WINE, LauncherError

SUCCESS_CAPTION = contract.resources("gondrel").string("IDS_SUCCESS_CAPTION")
MISSING_DLL_STATUS = 53  # the low byte of STATUS_DLL_NOT_FOUND
_START_SECONDS = 60  # time for a cold prefix to show the status window
_STOP_SECONDS = 20  # time Gondrel has to end after Stop


@dataclass
class Outcome:
    exit_code: int
    copied: str | None = None  # the clipboard text after a report
    message: str | None = None  # the text of Gondrel's message box
    status: int | None = None  # the program's own exit status when it showed no window


def _launch(wine, command, env, log):
    return subprocess.Popen([wine.loader, *command], stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=log, env=env,
                            start_new_session=True)


def _find_own_window(driver, process, known):
    """The status window that appeared after the start, or None when Gondrel ended."""
    deadline = time.monotonic() + _START_SECONDS
    while process.poll() is None and time.monotonic() < deadline:
        for window in driver.status_windows():
            if window.handle not in known:
                return window
        time.sleep(0.1)
    return None


def _wait_for_box(driver, process, window, deadline, say):
    """Gondrel's message box, or None when Gondrel ended without one. Raises
    TimeoutError after `deadline` (a monotonic time, or None for no limit)."""
    status = None
    while process.poll() is None:
        box = driver.message_box(window.process, 1000)
        if box is not None and box.text:  # a box just being made has no text yet
            return box
        if say is not None:
            text = driver.status_text(window.handle)
            if text and text != status:
                say(text)
                status = text
        if deadline is not None and time.monotonic() > deadline:
            raise TimeoutError
    return None


def _end(driver, process, window):
    """Presses Stop (which also takes Gondrel through its Bluetooth switch-off), answers a
    box that is up, and kills Gondrel only when it does not end."""
    try:
        if window is None:
            raise subprocess.TimeoutExpired(process.args, 0)
        driver.stop(window.handle)
        box = driver.message_box(window.process, 0)
        if box is not None:
            driver.answer_ok(box.handle)
        process.wait(_STOP_SECONDS)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()


def _failure(status, log):
    log.seek(0)
    details = log.read().decode("utf-8", "replace").strip()
    if status == MISSING_DLL_STATUS:
        raise LauncherError("gondrel.exe could not start: a DLL it needs is missing"
                            + (f":\n{details}" if details else "."), WINE)
    return Outcome(GONDREL_ERROR, message=details or None, status=status)


def _without_box(driver, status, before):
    """Gondrel ended before we saw its box: a user quicker than our look at it. What is
    on the clipboard now, and was not before the start, is what Gondrel copied (Wine
    keeps it for a moment after the end)."""
    if status == 0 and before is not False:
        after = driver.clipboard()
        if after and after != before:
            return Outcome(OK, copied=after)
    return Outcome(GONDREL_ERROR)


def run(wine, driver, command, env, answer, timeout=None, say=None):
    """Runs Gondrel to its end: `command` is gondrel.exe and its arguments, or a program
    that starts it. `answer`: dismiss the message box ourselves (headless); otherwise the
    user does. `say` receives the status line's changes, when given."""
    known = {window.handle for window in driver.status_windows()}
    before = False if answer else driver.clipboard()
    deadline = None if timeout is None else time.monotonic() + timeout
    with tempfile.TemporaryFile() as log:
        process = _launch(wine, command, env, log)
        window = None
        try:
            window = _find_own_window(driver, process, known)
            if window is None and process.poll() is None:
                _end(driver, process, None)
                raise LauncherError("Gondrel's window did not appear.", WINE)
            if window is None:
                return _failure(process.returncode, log)
            box = _wait_for_box(driver, process, window, deadline, say)
        except TimeoutError:
            _end(driver, process, window)
            return Outcome(NO_FIX)
        except KeyboardInterrupt:
            _end(driver, process, window)
            return Outcome(INTERRUPTED)
        if box is None:
            return _without_box(driver, process.wait(), before)
        success = box.caption == SUCCESS_CAPTION
        copied = driver.clipboard() if success else None
        try:
            if answer:
                driver.answer_ok(box.handle)
            process.wait()
        except KeyboardInterrupt:
            _end(driver, process, window)
        if not success:
            return Outcome(GONDREL_ERROR, message=box.text)
        return Outcome(OK, copied=copied or driver.clipboard(), message=box.text)
