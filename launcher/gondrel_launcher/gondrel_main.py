"""`gondrel`: one run of Gondrel on this desktop, from a receiver, gpsd or a recording."""
import contextlib
import dataclasses
import os
import signal
import subprocess
import sys
import time

from . import (
    desktop_clipboard,
    gpsd_address,
    gpsd_private,
    gpsd_watch,
    launch_args,
    layout,
    map_link,
    options,
    plan,
    prefix_setup,
    recording_check,
    relay,
    replay,
    run_locks,
    session,
    settings_ini,
    shortcut_file,
    sources,
    windriver,
    x_display,
)
from . import wine as winelib
from .errors import GONDREL_ERROR, INTERRUPTED, NO_FIX, OK, USAGE, WINE, LauncherError

SHORTCUT_NOT_STARTED = 4  # shortcut-launch.exe's status when the target did not start


def say(text):
    print(f"gondrel: {text}", file=sys.stderr, flush=True)


def _require(*paths):
    for path in paths:
        if not os.path.isfile(path):
            raise LauncherError(
                f"{path} is missing: build Gondrel (make) and install it "
                "(make install), or set GONDREL_PROGRAMS.",
                WINE,
            )


def _plan(request, wine, where):
    """The run's plan and the command that starts Gondrel: gondrel.exe with the plan's
    launch arguments, or the shortcut starter, which passes a shortcut's arguments
    exactly as the device's shell does."""
    source = "gpsd" if request.via_gpsd else request.source
    if request.shortcut is not None:
        path, target, arguments = shortcut_file.find(wine.prefix, request.shortcut)
        chosen = plan.make(
            source, request.settings, plan.from_shortcut(request.shortcut, arguments)
        )
        if chosen.as_saved:
            _require(where.shortcut_starter)
            return chosen, [where.shortcut_starter, winelib.windows_path(path)]
    else:
        ini = os.path.join(where.programs, "settings.ini")
        chosen = plan.make(
            source, request.settings, plan.from_settings_file(ini, settings_ini.read(ini))
        )
    program = os.path.join(where.programs, "gondrel.exe")
    _require(program)
    arguments = chosen.command_line.split(" ") if chosen.command_line else []
    return chosen, [program] + arguments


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
    watch = gpsd_watch.GpsdWatch(address, say, device).start()
    stack.callback(watch.stop)
    return address, watch.gone


def _source(request, chosen, where, wine, stack):
    """Makes the run's source ready, with a watch that says why Gondrel still waits; (the
    gpsd address for the GPS driver, the source's check whether the run must end, or
    None)."""
    link = prefix_setup.serial_link(wine, chosen.com_number)
    if request.via_gpsd:
        sources.check_device(request.device)
        private = gpsd_private.PrivateGpsd(request.device)
        stack.callback(private.stop)
        return _watched_gpsd(private.address, stack, request.device)
    if chosen.com_number is None:
        gpsd = request.gpsd or options.default_gpsd()
        sources.check_gpsd(*gpsd, chosen=request.source is not None)
        return _watched_gpsd(gpsd, stack)
    # A serial source: the GPS driver is not used, whatever GONDREL_GPSD says.
    unused = gpsd_address.DEFAULT_HOST, gpsd_address.DEFAULT_PORT
    if request.source == "device":
        sources.check_device(request.device)
        running = relay.Relay(request.device, request.baud, link, say, verify=chosen.verify).start()
        stack.callback(running.stop)
        return unused, running.gone
    recording = sources.check_recording(request.replay)
    stack.callback(replay.stop, replay.start(where.replay_tool, recording, link))
    check = recording_check.Check(recording, chosen.verify).start()
    stack.callback(check.stop)
    return unused, check.gone


def _own_port(request, chosen, command, wine, deadline, stack):
    """Takes a COM port for this run alone (another run may be under way in the prefix);
    the plan and command for that port."""
    if chosen.com_number is None:
        return chosen, command
    check = (lambda: sources.check_device(request.device)) if request.source == "device" else None
    number, hold = prefix_setup.take_port(
        wine, chosen.com_number, chosen.as_saved, deadline, check, say
    )
    stack.callback(hold.release)
    if number == chosen.com_number:
        return chosen, command
    # The launcher composed the command line: its first argument is the port.
    return (
        dataclasses.replace(chosen, com_number=number),
        [command[0], launch_args.com_port_name(number), *command[2:]],
    )


def _graphics(request):
    display = "" if request.headless else os.environ.get("DISPLAY", "")
    if display and not x_display.reachable(display):
        raise LauncherError(
            f"The display {display} (DISPLAY) cannot be reached: no X server "
            "answers there. Run with --headless to do without a window, or "
            "set DISPLAY to a running desktop's display.",
            USAGE,
        )
    return ("x11" if display else "null"), display


def run(request):
    deadline = None if request.timeout is None else time.monotonic() + request.timeout
    where = layout.find()
    _require(where.windriver)
    wine = winelib.find(layout.prefix_path())
    graphics, display = _graphics(request)
    if request.setup:
        prefix_setup.prepare(wine, graphics, display, say=say).release()
        say(f"Gondrel's Wine prefix in {wine.prefix} is ready.")
        return OK
    chosen, command = _plan(request, wine, where)
    with contextlib.ExitStack() as stack:
        chosen, command = _own_port(request, chosen, command, wine, deadline, stack)
        gpsd, gone = _source(request, chosen, where, wine, stack)
        stack.callback(
            prefix_setup.prepare(
                wine, graphics, display, chosen.com_number, say, deadline, run_locks.raising(gone)
            ).release
        )
        extra = {"GONDREL_GPSD": gpsd_address.for_driver(*gpsd)}
        env = winelib.environment(wine, extra, debug=winelib.PROGRAM_DEBUG)
        driver = windriver.Driver(wine, where.windriver, env)
        outcome = session.run(
            wine,
            driver,
            command,
            env,
            answer=not display,
            deadline=deadline,
            say=None if display else say,
            gone=gone,
            radio=chosen.bluetooth,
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
            f"(try: WINEPREFIX={layout.prefix_path()} wineserver -k)."
        )
        return WINE
    except KeyboardInterrupt:
        return INTERRUPTED
