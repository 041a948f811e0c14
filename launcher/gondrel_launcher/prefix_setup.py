"""Brings the prefix into the state one run needs: its graphics driver, the COM ports
mapped to the serial sources, and a server whose background services hold none of our
streams; and keeps runs that share the prefix apart.

Each COM port N is reached through a link of its own at a fixed path in the prefix
(gondrel-serial/comN/port), and COM1 to COM9 (the ports the editor offers) are mapped so, once
(by make install, or the first run); so the mapping never changes again. A run takes a COM
port for itself (run_locks): the one its settings name, or, when the launcher chooses the
port, any free one; so two runs on two receivers never read each other's.

Wine reads the COM mapping (HKLM\\Software\\Wine\\Ports) and the graphics driver when its
services and desktop start, which is when a server session starts; so a change takes a
restart of the server. The desktop process also keeps the X display it started on, and
the clipboard lives there: the display of the last start is kept in a file of the
prefix, and a run on another display restarts the server too. A restart ends every program
of the prefix: it waits until no other run is under way."""
import os

from . import launch_args, run_locks
from . import wine as winelib

PORTS_KEY = r"HKLM\Software\Wine\Ports"
DRIVERS_KEY = r"HKCU\Software\Wine\Drivers"
_DISPLAY_FILE = "gondrel-display"
_RUNS_LOCK = "gondrel-runs.lock"
_PREMAPPED = range(1, 10)


def _port_folder(wine, number):
    return os.path.join(wine.prefix, "gondrel-serial", f"com{number}")


def serial_link(wine, number):
    """Where the serial source of the run that holds COM port `number` is linked."""
    return os.path.join(_port_folder(wine, number), "port")


def take_port(wine, number, fixed, deadline=None, check=None, say=print):
    """(COM number, hold) of a port for this run alone: `number` when it is free, else
    (unless `fixed`: the saved settings name it, so Gondrel opens just that one) the first
    free one of COM1 to COM9. Waits, saying so, while none is free; run_locks.wait_for tells
    what `deadline` and `check` do."""
    numbers = [number] + ([] if fixed else [n for n in _PREMAPPED if n != number])

    def take():
        for candidate in numbers:
            hold = run_locks.try_lock(os.path.join(_port_folder(wine, candidate), "lock"))
            if hold is not None:
                return candidate, hold
        return None

    port = launch_args.com_port_name(number)
    busy = (
        f"{port} is in use by another run of Gondrel"
        if fixed
        else "COM1 to COM9 are all in use by other runs of Gondrel"
    )
    return run_locks.wait_for(
        take,
        f"{busy}; waiting for it to end...",
        f"No position before the time-out: {busy}, and Gondrel was not started.",
        deadline,
        check,
        say,
    )


def _recorded_display(wine):
    try:
        with open(os.path.join(wine.prefix, _DISPLAY_FILE), encoding="utf-8") as file:
            return file.read()
    except FileNotFoundError:
        return None


def _record_display(wine, display):
    with open(os.path.join(wine.prefix, _DISPLAY_FILE), "w", encoding="utf-8") as file:
        file.write(display)


def _start(wine):
    """A server session whose services start now, on /dev/null; False when a server
    was running already."""
    fresh = winelib.start_server(wine)
    if fresh:
        winelib.run_quiet(wine, ["cmd", "/c", "exit"])
    return fresh


def _changes(wine, driver, display, com_number):
    """The registry values to set, and whether the server must restart on this display."""
    wanted = {(DRIVERS_KEY, "Graphics"): driver}
    for number in sorted(set(_PREMAPPED) | ({com_number} - {None})):
        wanted[(PORTS_KEY, f"COM{number}")] = serial_link(wine, number)
    found = {key: winelib.reg_values(wine, key) for key in (DRIVERS_KEY, PORTS_KEY)}
    values = {
        (key, name): value
        for (key, name), value in wanted.items()
        if found[key].get(name.lower()) != value
    }
    return values, driver == "x11" and _recorded_display(wine) != display


def _runs_lock(wine, exclusive):
    return lambda: run_locks.try_lock(os.path.join(wine.prefix, _RUNS_LOCK), exclusive)


_WAITING = (
    "Wine must restart with other settings (COM ports, graphics driver or display), "
    "which would end the other runs of Gondrel; waiting for them to end..."
)
_LATE = "No position before the time-out: Wine was busy with another run of Gondrel."


def _settled(wine, driver, display, com_number):
    """A shared hold on the prefix when it is ready for this run as it stands; else None."""
    hold = _runs_lock(wine, False)()
    if hold is None:
        return None
    if not os.path.isfile(os.path.join(wine.prefix, "system.reg")):
        hold.release()
        return None
    fresh = _start(wine)
    values, moved = _changes(wine, driver, display, com_number)
    if values or moved:
        hold.release()
        return None
    if fresh:
        _record_display(wine, display)
    return hold


def prepare(wine, driver, display, com_number=None, say=print, deadline=None, check=None):
    """`driver` is "x11" or "null"; `display` the X display for x11 (else ""); the COM
    port `com_number` is mapped beside COM1 to COM9. The run's hold on the prefix: keep it
    until the run ends, then release() it. A change that restarts Wine waits until it is
    made by another run or no other run is under way (run_locks.wait_for tells what
    `deadline` and `check` do)."""
    hold = _settled(wine, driver, display, com_number)
    if hold is not None:
        return hold

    def take():
        own = _runs_lock(wine, True)()
        if own is not None:
            return own, True
        shared = _settled(wine, driver, display, com_number)
        return None if shared is None else (shared, False)

    hold, own = run_locks.wait_for(take, _WAITING, _LATE, deadline, check, say)
    if own:
        try:
            _set_up(wine, driver, display, com_number, say)
        except BaseException:
            hold.release()
            raise
        hold.share()
    return hold


def _set_up(wine, driver, display, com_number, say):
    winelib.create_prefix(wine, say)
    fresh = _start(wine)
    values, moved = _changes(wine, driver, display, com_number)
    for (key, name), value in values.items():
        winelib.reg_set(wine, key, name, value)
    if values or moved:
        say("Restarting Wine with its new settings (COM ports, graphics driver or display)...")
        winelib.stop_server(wine)
        _start(wine)
    if values or moved or fresh:
        _record_display(wine, display)
