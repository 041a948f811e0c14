"""Brings the prefix into the state one run needs: its graphics driver, the COM ports
mapped to the serial source, and a server whose background services hold none of our
streams.

Every serial source (the relay of a device, or a replay) is reached through one link at a
fixed path in the prefix, and COM1 to COM9 (the ports the editor offers) all map to it; so
the mapping, once made (by make install, or the first run), never changes again.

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
_PREMAPPED = range(1, 10)


def serial_link(wine):
    """Where the serial source of a run is linked, for every COM port."""
    return os.path.join(wine.prefix, "gondrel-serial", "port")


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


def prepare(wine, driver, display, com_number=None, say=print):
    """`driver` is "x11" or "null"; `display` the X display for x11 (else ""); the COM
    port `com_number` is mapped beside COM1 to COM9."""
    winelib.create_prefix(wine, say)
    fresh = _start(wine)
    link = serial_link(wine)
    wanted = {(DRIVERS_KEY, "Graphics"): driver}
    for number in sorted(set(_PREMAPPED) | ({com_number} - {None})):
        wanted[(PORTS_KEY, f"COM{number}")] = link
    found = {key: winelib.reg_values(wine, key) for key in (DRIVERS_KEY, PORTS_KEY)}
    changed = False
    for (key, name), value in wanted.items():
        if found[key].get(name.lower()) != value:
            winelib.reg_set(wine, key, name, value)
            changed = True
    moved = driver == "x11" and _recorded_display(wine) != display
    if changed or moved:
        say("Restarting Wine with its new settings (COM ports, graphics driver or display)...")
        winelib.stop_server(wine)
        _start(wine)
    if changed or moved or fresh:
        _record_display(wine, display)
