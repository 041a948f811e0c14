"""Brings the prefix into the state one run needs: its graphics driver, the COM port
mapped to the serial source, and a server whose background services hold none of our
streams.

Wine reads the COM mapping (HKLM\\Software\\Wine\\Ports) and the graphics driver when its
services and desktop start, which is when a server session starts; so a change takes a
restart of the server. The desktop process also keeps the X display it started on, and
the clipboard lives there: the display of the last start is kept in a file of the
prefix, and a run on another display restarts the server too."""
import os

from . import wine as winelib

PORTS_KEY = r"HKLM\Software\Wine\Ports"
DRIVERS_KEY = r"HKCU\Software\Wine\Drivers"
_DISPLAY_FILE = "gondrel-display"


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


def prepare(wine, driver, display, com_number=None, com_target=None, say=print):
    """`driver` is "x11" or "null"; `display` the X display for x11 (else "")."""
    winelib.create_prefix(wine, say)
    fresh = _start(wine)
    wanted = {(DRIVERS_KEY, "Graphics"): driver}
    if com_number is not None:
        wanted[(PORTS_KEY, f"COM{com_number}")] = com_target
    changed = False
    for (key, name), value in wanted.items():
        if winelib.reg_query(wine, key, name) != value:
            winelib.reg_set(wine, key, name, value)
            changed = True
    moved = driver == "x11" and _recorded_display(wine) != display
    if changed or moved:
        winelib.stop_server(wine)
        _start(wine)
    if changed or moved or fresh:
        _record_display(wine, display)
