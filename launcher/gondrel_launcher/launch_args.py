"""Gondrel's six launch arguments and the port names they start with."""
import re

# The port that selects the GPS driver (and so gpsd); any other port is a serial device.
DRIVER_PORT = "API"

# The COM port a serial source is mapped to when the settings come from our command line.
DEFAULT_COM_NUMBER = 5

MAP_TYPES = {"normal": "n", "satellite": "s", "hybrid": "h", "physical": "p"}

# The five settings after the port, in the order of the launch arguments and of the setting
# lines of "settings.ini".
SETTING_NAMES = ("map_type", "lite", "bluetooth", "coordinates", "verify")
PORT_ROOM = 9  # characters of the port name that Gondrel keeps

# Gondrel's own defaults for the five values after the port.
DEFAULT_SETTINGS = {
    "map_type": "n",
    "lite": False,
    "bluetooth": False,
    "coordinates": False,
    "verify": True,
}

_COM_PORT = re.compile(r"(?:\\\\\.\\)?COM([1-9][0-9]{0,2}):?", re.IGNORECASE)


def com_port_name(number):
    """The device name Gondrel opens for COM port `number`, as the editor offers it."""
    return f"COM{number}:"


def com_number(port):
    """The number of a COM port name ("COM3:", "COM3", "\\\\.\\COM3"), or None for any
    other name, "API" included."""
    match = _COM_PORT.fullmatch(port)
    if match is None or int(match.group(1)) > 256:
        return None
    return int(match.group(1))


def map_type_letter(name):
    """The letter for a map type given by name or by its letter; None when unknown."""
    name = name.lower()
    if name in MAP_TYPES:
        return MAP_TYPES[name]
    return name if name in MAP_TYPES.values() else None


def parse(text):
    """(port, settings) of a launch-argument text, read as Gondrel reads its command line:
    every space ends an argument, of the first Gondrel keeps 9 characters, and the last
    character of arguments 2 to 6 decides; an empty or missing argument leaves its setting
    out (the port excepted, which may be empty)."""
    arguments = text.split(" ")
    settings = {}
    for name, value in zip(SETTING_NAMES, arguments[1:]):
        if value:
            settings[name] = value[-1] if name == "map_type" else value[-1] == "1"
    return arguments[0][:PORT_ROOM], settings


def compose(port, settings):
    """The launch arguments, one list item per value: the port, the map letter and the
    four flags as "1" or "0". `settings` holds any of DEFAULT_SETTINGS' keys."""
    values = dict(DEFAULT_SETTINGS, **settings)
    flags = [values[name] for name in SETTING_NAMES[1:]]
    return [port, values["map_type"]] + ["1" if on else "0" for on in flags]
