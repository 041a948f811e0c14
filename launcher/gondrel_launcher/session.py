"""`gondrel`: one run of Gondrel on this desktop, from a receiver, gpsd or a recording.

The run is planned from the request and the saved settings, takes a COM port of its own,
makes its source ready with a watch beside it, brings the prefix into the state it needs,
then starts gondrel.exe and watches it through the window driver: its status line, its
message box and what it put on the clipboard. Headless, the launcher answers the box as the
user would; with a display the user does. Either way the text is taken from the clipboard
the moment Gondrel copies it (before its box even appears), so no timing of the user's OK
can lose it.

Other runs may share the prefix's desktop and clipboard: Gondrel starts under the window
driver's "run", which names the Windows process ids of Gondrel (and of a shortcut
starter), and only windows and texts of those processes are taken as this run's."""
import contextlib
import dataclasses
import os
import signal
import subprocess
import sys
import tempfile
import time
from collections.abc import Callable
from dataclasses import dataclass
from typing import IO

from . import contract, desktop_clipboard, map_link, options, prefix, relay, settings, watches
from . import windriver
from . import wine as winelib
from .errors import GONDREL_ERROR, INTERRUPTED, NO_FIX, OK, SOURCE, USAGE, WINE, LauncherError

SUCCESS_CAPTION = contract.resources("gondrel").string("IDS_SUCCESS_CAPTION")
MISSING_DLL_STATUS = 53  # the low byte of STATUS_DLL_NOT_FOUND
SHORTCUT_NOT_STARTED = 4  # shortcut-launch.exe's status when the target did not start
_START_SECONDS = 60  # time for a cold prefix to show the status window
_STOP_SECONDS = 20  # time Gondrel has to end after its window was closed
# ... and when it has no radio to switch off: hardly any, and this is part of the time-out.
# (Without a window manager, Wine's X11 driver waits 2 s for a manager to take back a
# window that it hides, and Gondrel ends only then.)
_RADIOLESS_STOP_SECONDS = 0.2
_LOOK_MS = 400  # how long one look for the message box waits: the pace of the checks
_DRIVER_SECONDS = 0.15  # what one run of the window driver costs besides its own wait
# Time for a copied text to reach the clipboard watch once Gondrel has shown its box or
# ended: the watch is another Wine process, which a loaded machine may schedule late, and
# the wait is spent only when Gondrel reported a position without copying it (a fault).
_COPY_SECONDS = 10


def say(text):
    print(f"gondrel: {text}", file=sys.stderr, flush=True)


# ---- Gondrel under the window driver.


@dataclass
class Outcome:
    exit_code: int
    copied: str | None = None  # the clipboard text after a report
    message: str | None = None  # the text of Gondrel's message box
    status: int | None = None  # the program's own exit status when it showed no window


@dataclass
class GondrelRun:
    """What starts Gondrel and how the launcher watches it."""

    wine: winelib.Wine
    driver: windriver.Driver
    command: list  # gondrel.exe and its arguments, or a program that starts it
    env: dict
    answer: bool  # dismiss the message box ourselves (headless); otherwise the user does
    deadline: float | None = None  # the monotonic time at which Gondrel is stopped
    say: Callable[[str], None] | None = None  # receives the status line's changes
    # Asked now and then whether the source went away; its answer is the reason (exit SOURCE).
    gone: Callable[[], str | None] | None = None
    radio: bool = True  # Gondrel may switch the radio on: a stop gives it time to switch off


@dataclass
class _Started:
    """Gondrel under way: its process, the files it writes to, the clipboard's watch."""

    run: GondrelRun
    process: subprocess.Popen
    log: IO[bytes]  # its standard error, the reason of a start that failed
    pids: IO[bytes]  # the window driver's "pid" lines: this run's Windows processes
    clipboard: windriver.ClipboardWatch
    deadline: float | None  # the run's deadline less the time its stop takes
    stop_seconds: float  # time Gondrel has to end once its window is closed


class _SourceGone(Exception):
    pass


def _launch(run, log, pids):
    """Starts the command through the window driver's "run", which writes a line "pid\tN"
    into `pids` for the program and each program it starts, and ends with its exit code."""
    command = run.command
    return subprocess.Popen(
        [run.wine.loader, run.driver.path, "run", winelib.windows_path(command[0]), *command[1:]],
        stdin=subprocess.DEVNULL,
        stdout=pids,
        stderr=log,
        env=run.env,
        start_new_session=True,
    )


def _own_processes(pids):
    """The Windows process ids that "run" has named so far."""
    text = os.pread(pids.fileno(), 1 << 16, 0).decode("utf-8", "replace")
    return {line.split("\t")[1] for line in text.split("\n")[:-1] if line.startswith("pid\t")}


def _check(started):
    """Raises once the time is up or the source has gone away."""
    if started.run.gone is not None:
        reason = started.run.gone()
        if reason:
            raise _SourceGone(reason)
    if started.deadline is not None and time.monotonic() >= started.deadline:
        raise TimeoutError


def _find_own_window(started):
    """Gondrel's status window, or None when Gondrel ended without one."""
    limit = time.monotonic() + _START_SECONDS
    while started.process.poll() is None and time.monotonic() < limit:
        ours = _own_processes(started.pids)
        for window in started.run.driver.status_windows(started.deadline) if ours else ():
            if window.process in ours:
                return window
        _check(started)
        time.sleep(0.05)
    return None


def _time_left(deadline):
    """Seconds until `deadline` less what a window driver run costs: what a look may wait
    so that it ends by the deadline."""
    if deadline is None:
        return _LOOK_MS / 1000
    return min(_LOOK_MS / 1000, deadline - time.monotonic() - _DRIVER_SECONDS)


def _wait_for_box(started, window):
    """Gondrel's message box, or None when Gondrel ended without one. Raises TimeoutError
    at the deadline, _SourceGone when the source's check says so."""
    deadline, status = started.deadline, None
    while started.process.poll() is None:
        _check(started)
        left = _time_left(deadline)
        if left <= 0:  # too late for another look: wait for the deadline itself
            time.sleep(min(0.05, max(0.0, deadline - time.monotonic())))
            continue
        box = started.run.driver.message_box(window.process, int(left * 1000))
        if box is not None and box.text:  # a box just being made has no text yet
            return box
        if started.run.say is not None and _time_left(deadline) > 0:
            text = started.run.driver.status_text(window.handle)
            if text and text != status:
                started.run.say(text)
                status = text
    return None


def _end(started, window, wait_seconds):
    """Closes Gondrel's window, which ends it at once (after its Bluetooth switch-off),
    and kills Gondrel when it does not end within `wait_seconds` (at once without a window
    to close)."""
    process = started.process
    try:
        if window is None:
            raise subprocess.TimeoutExpired(process.args, 0)
        started.run.driver.close(window.handle)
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


def run_gondrel(run):
    """Runs Gondrel to its end, as the GondrelRun says."""
    deadline = run.deadline
    if deadline is not None and time.monotonic() >= deadline:
        return Outcome(NO_FIX)
    stop_seconds = _STOP_SECONDS if run.radio else _RADIOLESS_STOP_SECONDS
    if deadline is not None:
        # Closing takes that long (and without a radio, so does the end): on time.
        deadline -= _DRIVER_SECONDS + (0 if run.radio else stop_seconds)
    try:
        clipboard = run.driver.watch_clipboard(deadline)
    except TimeoutError:
        return Outcome(NO_FIX)
    try:
        with tempfile.TemporaryFile() as log, tempfile.TemporaryFile() as pids:
            process = _launch(run, log, pids)
            return _watched(_Started(run, process, log, pids, clipboard, deadline, stop_seconds))
    finally:
        clipboard.stop()


def _watched(started):
    process, window = started.process, None
    try:
        window = _find_own_window(started)
        if window is None and process.poll() is None:
            _end(started, None, 0)
            raise LauncherError("Gondrel's window did not appear.", WINE)
        if window is None:
            # Gondrel ended before its window was seen: a quick fix, answered at once.
            copied = (
                started.clipboard.text_of(_own_processes(started.pids), _COPY_SECONDS)
                if process.returncode == 0
                else None
            )
            if copied:
                return Outcome(OK, copied=copied)
            return _failure(process.returncode, started.log)
        box = _wait_for_box(started, window)
    except TimeoutError:
        _end(started, window, started.stop_seconds)
        return Outcome(NO_FIX)
    except _SourceGone as fault:
        _end(started, window, started.stop_seconds)
        raise LauncherError(str(fault), SOURCE) from None
    except KeyboardInterrupt:
        _end(started, window, started.stop_seconds)
        return Outcome(INTERRUPTED)
    if box is None:
        # Gondrel ended before we saw its box: a user quicker than our look at it.
        copied = (
            started.clipboard.text_of({window.process}, _COPY_SECONDS)
            if process.wait() == 0
            else None
        )
        return Outcome(OK, copied=copied) if copied else Outcome(GONDREL_ERROR)
    success = box.caption == SUCCESS_CAPTION
    copied = started.clipboard.text_of({window.process}, _COPY_SECONDS) if success else None
    try:
        if started.run.answer:
            started.run.driver.answer_ok(box.handle)
        _wait_for_end(process, started.deadline)
    except (TimeoutError, KeyboardInterrupt):
        # The box is the run's answer whatever comes now: dismissed, Gondrel ends.
        started.run.driver.answer_ok(box.handle)
        _end(started, window, started.stop_seconds)
    if not success:
        return Outcome(GONDREL_ERROR, message=box.text)
    return Outcome(OK, copied=copied, message=box.text)


def _wait_for_end(process, deadline):
    """Waits for Gondrel to end; TimeoutError at `deadline` (None: no limit)."""
    try:
        process.wait(None if deadline is None else max(0.0, deadline - time.monotonic()))
    except subprocess.TimeoutExpired:
        raise TimeoutError from None


# ---- The run, from the request to the report.


def _require(*paths):
    for path in paths:
        if not os.path.isfile(path):
            raise LauncherError(
                f"{path} is missing: build Gondrel (make) and install it "
                "(make install), or set GONDREL_PROGRAMS.",
                WINE,
            )


@dataclass
class _Launch:
    """One request on its way to Gondrel: where the programs and the prefix are, the plan,
    the command that starts Gondrel, and what the run holds until it ends (`stack`)."""

    request: options.Request
    where: prefix.Layout
    wine: winelib.Wine
    deadline: float | None
    stack: contextlib.ExitStack
    plan: options.Plan | None = None
    command: list | None = None


def _plan(launch):
    """The run's plan and the command that starts Gondrel: gondrel.exe with the plan's
    launch arguments, or the shortcut starter, which passes a shortcut's arguments
    exactly as the device's shell does."""
    request, where = launch.request, launch.where
    source = "gpsd" if request.via_gpsd else request.source
    if request.shortcut is not None:
        path, target, arguments = settings.find_shortcut(launch.wine.prefix, request.shortcut)
        chosen = options.make_plan(
            source, request.settings, options.saved_in_shortcut(request.shortcut, arguments)
        )
        if chosen.as_saved:
            _require(where.shortcut_starter)
            launch.plan = chosen
            launch.command = [where.shortcut_starter, winelib.windows_path(path)]
            return
    else:
        ini = os.path.join(where.programs, "settings.ini")
        chosen = options.make_plan(
            source,
            request.settings,
            options.saved_in_settings_file(ini, settings.read_settings_ini(ini)),
        )
    program = os.path.join(where.programs, "gondrel.exe")
    _require(program)
    arguments = chosen.command_line.split(" ") if chosen.command_line else []
    launch.plan, launch.command = chosen, [program] + arguments


_ENDINGS = {
    NO_FIX: "No position before the time-out; Gondrel was stopped.",
    INTERRUPTED: "Stopped.",
}


def _report(outcome, desktop):
    """Prints what Gondrel copied and keeps it on the desktop's clipboard; says why
    there is nothing. The run's exit code."""
    if outcome.exit_code == OK and outcome.copied is None:
        say("Gondrel reported a position, but its clipboard could not be read.")
        return GONDREL_ERROR
    if outcome.copied is not None:
        print(outcome.copied, flush=True)
        why_not = desktop_clipboard.keep(outcome.copied) if desktop else None
        if why_not:
            say(f"The text is not kept on the clipboard: {why_not}.")
    elif outcome.message:
        say(f"Gondrel says: {outcome.message}")
    elif outcome.exit_code == GONDREL_ERROR:
        say("Gondrel ended without a position.")
    if outcome.exit_code in _ENDINGS:
        say(_ENDINGS[outcome.exit_code])
    return outcome.exit_code


def _watched_gpsd(address, stack, device=None):
    watch = watches.GpsdWatch(address, say, device).start()
    stack.callback(watch.stop)
    return address, watch.gone


def _source(launch):
    """Makes the run's source ready, with a watch that says why Gondrel still waits; (the
    gpsd address for the GPS driver, the source's check whether the run must end, or
    None)."""
    request, chosen, stack = launch.request, launch.plan, launch.stack
    link = prefix.serial_link(launch.wine, chosen.com_number)
    if request.via_gpsd:
        relay.check_device(request.device)
        private = relay.PrivateGpsd(request.device)
        stack.callback(private.stop)
        return _watched_gpsd(private.address, stack, request.device)
    if chosen.com_number is None:
        gpsd = request.gpsd or options.default_gpsd()
        relay.check_gpsd(*gpsd, chosen=request.source is not None)
        return _watched_gpsd(gpsd, stack)
    # A serial source: the GPS driver is not used, whatever GONDREL_GPSD says.
    unused = options.DEFAULT_GPSD_HOST, options.DEFAULT_GPSD_PORT
    if request.source == "device":
        relay.check_device(request.device)
        running = relay.Relay(request.device, request.baud, link, say, verify=chosen.verify).start()
        stack.callback(running.stop)
        return unused, running.gone
    recording = relay.check_recording(request.replay)
    stack.callback(relay.stop_replay, relay.start_replay(launch.where.replay_tool, recording, link))
    check = watches.RecordingCheck(recording, chosen.verify).start()
    stack.callback(check.stop)
    return unused, check.gone


def _own_port(launch):
    """Takes a COM port for this run alone (another run may be under way in the prefix);
    the plan and command change to that port."""
    request, chosen = launch.request, launch.plan
    if chosen.com_number is None:
        return
    check = (lambda: relay.check_device(request.device)) if request.source == "device" else None
    number, hold = prefix.take_port(
        launch.wine, chosen.com_number, chosen.as_saved, launch.deadline, check, say
    )
    launch.stack.callback(hold.release)
    if number == chosen.com_number:
        return
    # The launcher composed the command line: its first argument is the port.
    launch.plan = dataclasses.replace(chosen, com_number=number)
    launch.command = [launch.command[0], options.com_port_name(number), *launch.command[2:]]


def _graphics(request):
    display = "" if request.headless else os.environ.get("DISPLAY", "")
    if display and not prefix.display_reachable(display):
        raise LauncherError(
            f"The display {display} (DISPLAY) cannot be reached: no X server "
            "answers there. Run with --headless to do without a window, or "
            "set DISPLAY to a running desktop's display.",
            USAGE,
        )
    return ("x11" if display else "null"), display


def run(request):
    deadline = None if request.timeout is None else time.monotonic() + request.timeout
    where = prefix.find_layout()
    _require(where.windriver)
    wine = winelib.find(prefix.prefix_path())
    graphics, display = _graphics(request)
    if request.setup:
        prefix.prepare(wine, graphics, display, say=say).release()
        say(f"Gondrel's Wine prefix in {wine.prefix} is ready.")
        return OK
    with contextlib.ExitStack() as stack:
        launch = _Launch(request, where, wine, deadline, stack)
        _plan(launch)
        _own_port(launch)
        gpsd, gone = _source(launch)
        chosen = launch.plan
        stack.callback(
            prefix.prepare(
                wine, graphics, display, chosen.com_number, say, deadline, prefix.source_check(gone)
            ).release
        )
        extra = {"GONDREL_GPSD": options.gpsd_for_driver(*gpsd)}
        env = winelib.environment(wine, extra, debug=winelib.PROGRAM_DEBUG)
        driver = windriver.Driver(wine, where.windriver, env)
        outcome = run_gondrel(
            GondrelRun(
                wine,
                driver,
                launch.command,
                env,
                answer=not display,
                deadline=deadline,
                say=None if display else say,
                gone=gone,
                radio=chosen.bluetooth,
            )
        )
    if request.shortcut is not None and outcome.status == SHORTCUT_NOT_STARTED:
        raise LauncherError(
            f"The shortcut '{request.shortcut}' names a program that does "
            "not start; write it again with gondrel-settings.",
            WINE,
        )
    code = _report(outcome, desktop_clipboard.has_desktop())
    map_link.after_run(outcome.copied, where.programs, request.open, say)
    return code


def _interrupt(signum, frame):
    raise KeyboardInterrupt


def main(argv=None):
    signal.signal(signal.SIGTERM, _interrupt)
    try:
        return run(options.parse(sys.argv[1:] if argv is None else argv))
    except LauncherError as fault:
        say(str(fault))
        return fault.exit_code
    except subprocess.TimeoutExpired as fault:
        say(
            f"{os.path.basename(fault.cmd[0])} did not answer in time; Wine may be stuck "
            f"(try: WINEPREFIX={prefix.prefix_path()} wineserver -k)."
        )
        return WINE
    except KeyboardInterrupt:
        return INTERRUPTED
