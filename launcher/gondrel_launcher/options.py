"""What the user asks of one run of `gondrel`, and what Gondrel is given for it: the command
line (one source, the settings that become Gondrel's launch arguments, and how to run),
Gondrel's six launch arguments, gpsd addresses, and the plan that puts the saved and the
given settings together."""
import argparse
import ipaddress
import math
import os
import re
import termios
from dataclasses import dataclass, field

from .errors import USAGE, LauncherError

# ---- Gondrel's six launch arguments and the port names they start with.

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


def parse_launch_args(text):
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


def compose_launch_args(port, settings):
    """The launch arguments, one list item per value: the port, the map letter and the
    four flags as "1" or "0". `settings` holds any of DEFAULT_SETTINGS' keys."""
    values = dict(DEFAULT_SETTINGS, **settings)
    flags = [values[name] for name in SETTING_NAMES[1:]]
    return [port, values["map_type"]] + ["1" if on else "0" for on in flags]


# ---- The serial line.

DEFAULT_BAUD = 4800  # what Gondrel's serial path expects
USUAL_RATES = (4800, 9600, 19200, 38400, 57600, 115200)  # receivers' rates, likeliest first


def speed_constant(baud):
    """termios' constant for a rate in baud; None for a rate the serial driver lacks."""
    return getattr(termios, f"B{baud}", None) if baud > 0 else None


# ---- gpsd addresses as --gpsd takes them ("host", "host:port", "[IPv6]:port") and as the GPS
# driver reads them from GONDREL_GPSD ("host:port", an IPv6 host in brackets).

DEFAULT_GPSD_HOST = "127.0.0.1"
DEFAULT_GPSD_PORT = 2947

_FORMS = "host, host:port or [IPv6]:port"
_BRACKETED = re.compile(r"\[([^\[\]]*)\](?::([^:]*))?")
_PLAIN = re.compile(r"([^\s:\[\]]+)(?::([^:]*))?")
# What may follow % in a scoped IPv6 address: an interface's name (at most 15 characters
# on Linux) or its number.
_SCOPE = re.compile(r"[A-Za-z0-9_.-]{1,15}")


def _ipv6(host, text):
    try:
        address = ipaddress.IPv6Address(host)
    except ValueError:
        raise ValueError(f"'{text}': {host} is not an IPv6 address") from None
    if address.scope_id is not None and not _SCOPE.fullmatch(address.scope_id):
        raise ValueError(
            f"'{text}': after % comes a network interface (such as eth0), at "
            "most 15 letters, digits, '_', '.' or '-'"
        )
    return host


def _host_name(host, text):
    """A name or IPv4 address that the resolver can take: each part between dots 1 to 63
    characters once written as the resolver needs it (IDNA)."""
    try:
        host.encode("idna")
    except UnicodeError:
        raise ValueError(
            f"'{text}': {host} is not a host name (each part between dots has "
            "1 to 63 characters)"
        ) from None
    return host


def _port(port, text):
    if port is None:
        return DEFAULT_GPSD_PORT
    if not (port.isascii() and port.isdigit()):
        raise ValueError(f"'{text}': the port must be a number (1 to 65535), not '{port}'")
    number = int(port)
    if not 1 <= number <= 65535:
        raise ValueError(f"'{text}': the port must be 1 to 65535")
    return number


def parse_gpsd_address(text):
    """(host, port) of an address; the port defaults to gpsd's own. ValueError for
    anything that is not an address, saying what is wrong with it."""
    if text.startswith("["):
        match = _BRACKETED.fullmatch(text)
        if match is None:
            raise ValueError(f"'{text}' is not a gpsd address ({_FORMS})")
        return _ipv6(match.group(1), text), _port(match.group(2), text)
    if text.count(":") > 1:
        # A bare IPv6 address has no room for a port; anything else with two colons is a
        # host with a port and something more.
        try:
            return _ipv6(text, text), DEFAULT_GPSD_PORT
        except ValueError:
            raise ValueError(
                f"'{text}' is not a gpsd address: after the host comes at most "
                "one ':PORT' (an IPv6 host goes in brackets: [IPv6]:port)"
            ) from None
    match = _PLAIN.fullmatch(text)
    if match is None:
        raise ValueError(f"'{text}' is not a gpsd address ({_FORMS})")
    return _host_name(match.group(1), text), _port(match.group(2), text)


def gpsd_for_driver(host, port):
    """The GONDREL_GPSD value for an address."""
    return f"[{host}]:{port}" if ":" in host else f"{host}:{port}"


# ---- What one run needs: Gondrel's command line and the COM port to map, worked out from the
# chosen source, the settings saved in "settings.ini" or a shortcut, and the settings given as
# options.
#
# The source options choose the source and nothing else: every other saved setting stays.
# Saved settings whose port suits the source are passed as they are saved (an empty command
# line, so that Gondrel reads "settings.ini" itself, or the shortcut as the device's shell
# starts it); otherwise Gondrel gets all six launch arguments, with the port the source needs
# and the other five as saved, or as given on our command line.

SERIAL_SOURCES = ("device", "replay")


@dataclass
class Plan:
    command_line: str  # Gondrel's launch arguments; "" lets "settings.ini" apply
    com_number: int | None  # the COM port to map to the serial source, if any
    as_saved: bool = False  # the saved form is used as it is (a shortcut: start it)
    bluetooth: bool = False  # Gondrel switches the Bluetooth radio on, and off at its end
    verify: bool = True  # Gondrel takes only positions that the receiver marks valid


@dataclass
class Saved:
    origin: str  # for messages: "The settings file PATH", "The shortcut 'NAME'"
    port: str | None  # None: no port saved, Gondrel's default (API) applies
    settings: dict  # the settings saved after the port (SETTING_NAMES)
    command_line: str = ""  # the saved form itself: a shortcut's arguments


def _suits(port, source):
    """The COM number to map, or None, when `port` suits `source`; False when not."""
    number = com_number(port)
    if port == DRIVER_PORT and source in (None, "gpsd"):
        return None
    if number is not None and source in SERIAL_SOURCES:
        return number
    return False


def _port_for(source, saved_port):
    """The port and COM number that `source` needs; a saved COM port is kept."""
    if source in SERIAL_SOURCES:
        number = com_number(saved_port or "") or DEFAULT_COM_NUMBER
        return com_port_name(number), number
    return DRIVER_PORT, None


def make_plan(source, given, saved):
    """The plan for `source` ("device", "replay", "gpsd" or None), the settings `given` as
    options and the `saved` ones."""
    port = DRIVER_PORT if saved.port is None else saved.port
    if source is None and port != DRIVER_PORT:
        raise LauncherError(
            f"{saved.origin} names the port {port}, a serial port; say where the receiver "
            "is with --device PATH or --replay FILE (or use --gpsd).",
            USAGE,
        )
    settings = {**DEFAULT_SETTINGS, **saved.settings, **given}
    number = _suits(port, source)
    if number is not False and not given:
        return Plan(
            saved.command_line,
            number,
            as_saved=True,
            bluetooth=settings["bluetooth"],
            verify=settings["verify"],
        )
    port, number = _port_for(source, saved.port)
    arguments = compose_launch_args(port, settings)
    return Plan(
        " ".join(arguments), number, bluetooth=settings["bluetooth"], verify=settings["verify"]
    )


def saved_in_shortcut(name, arguments):
    port, settings = parse_launch_args(arguments)
    return Saved(f"The shortcut '{name}'", port, settings, arguments)


def saved_in_settings_file(path, found):
    """`found`: what settings.read_settings_ini gave, None for no file."""
    port, settings = found if found is not None else (None, {})
    return Saved(f"The settings file {path}", port, settings)


# ---- The command line of `gondrel`.

_DEFAULT_GPSD = ("GONDREL_GPSD",)  # --gpsd without a value, until GONDREL_GPSD is read

DESCRIPTION = """Run Gondrel on this desktop: wait for a GPS fix and put the position (or a
map link) on the clipboard. The source options choose where positions come from and
nothing else: Gondrel uses what gondrel-settings saved (or what the shortcut holds), and the
settings options replace any of it for this run."""

EPILOG = """exit codes: 0 position copied, 1 Gondrel reported an error or ended without a
position, 2 bad options (GONDREL_GPSD too), saved settings that name a serial port and no
--device or --replay, or a DISPLAY that cannot be reached, 3 the device or recording cannot
be used (a recording that gives no position too), or the receiver went away, 4 gpsd does not
answer, 5 Wine or the programs are missing, 6 --timeout passed, 130 interrupted"""


@dataclass
class Request:
    source: str | None = None  # "device", "gpsd", "replay" or None
    device: str | None = None
    gpsd: tuple | None = None  # (host, port)
    replay: str | None = None
    shortcut: str | None = None
    settings: dict = field(default_factory=dict)  # only the settings that were given
    headless: bool = False
    timeout: float | None = None
    open: bool = False  # open a copied map link in the desktop's browser
    baud: int | str = 4800  # a rate, or "auto"
    via_gpsd: bool = False
    setup: bool = False


def _map_type(text):
    letter = map_type_letter(text)
    if letter is None:
        raise argparse.ArgumentTypeError(
            f"'{text}' is not a map type: normal, satellite, hybrid or physical"
        )
    return letter


def _gpsd(text):
    if not text:
        raise argparse.ArgumentTypeError(
            "give a gpsd address (host, host:port or " "[IPv6]:port), or leave out the value"
        )
    try:
        return parse_gpsd_address(text)
    except ValueError as fault:
        raise argparse.ArgumentTypeError(str(fault)) from None


def _seconds(text):
    """A positive, finite number in ASCII digits (float() also takes "nan", "inf" and
    digits of other scripts)."""
    try:
        value = float(text) if text.isascii() else 0.0
    except ValueError:
        value = 0.0
    if not (math.isfinite(value) and value > 0):
        raise argparse.ArgumentTypeError(f"'{text}' is not a number of seconds above 0")
    return value


def _path(what):
    def check(text):
        if not text:
            raise argparse.ArgumentTypeError(f"give the {what}; an empty one names nothing")
        return text

    return check


def _baud(text):
    if text == "auto":
        return text
    if text.isascii() and text.isdigit() and speed_constant(int(text)) is not None:
        return int(text)
    raise argparse.ArgumentTypeError(
        f"'{text}' is not a serial rate (such as 4800 or 9600) " "nor auto"
    )


def default_gpsd():
    """The gpsd that --gpsd without a value, and the settings' API port, mean: GONDREL_GPSD
    when set, else gpsd's own address here. LauncherError for a GONDREL_GPSD that is no
    address: the run must not quietly go to another gpsd."""
    text = os.environ.get("GONDREL_GPSD", "")
    if not text:
        return DEFAULT_GPSD_HOST, DEFAULT_GPSD_PORT
    try:
        return parse_gpsd_address(text)
    except ValueError as fault:
        raise LauncherError(
            f"GONDREL_GPSD is not a gpsd address: {fault}. Set it to "
            "HOST:PORT (an IPv6 host in brackets), or unset it for "
            f"{DEFAULT_GPSD_HOST}:{DEFAULT_GPSD_PORT}.",
            USAGE,
        ) from None


def build_parser():
    parser = argparse.ArgumentParser(prog="gondrel", description=DESCRIPTION, epilog=EPILOG)
    where = parser.add_argument_group("where positions come from (one of)")
    sources = where.add_mutually_exclusive_group()
    sources.add_argument(
        "--device",
        metavar="PATH",
        type=_path("device's path"),
        help="a serial GPS receiver such as /dev/ttyUSB0, /dev/ttyACM0 "
        "or /dev/rfcomm0 (NMEA, $GP sentences, at --baud)",
    )
    sources.add_argument(
        "--gpsd",
        metavar="HOST[:PORT]",
        nargs="?",
        type=_gpsd,
        const=_DEFAULT_GPSD,
        help="a running gpsd (default: GONDREL_GPSD, or "
        f"{DEFAULT_GPSD_HOST}:{DEFAULT_GPSD_PORT})",
    )
    sources.add_argument(
        "--replay",
        metavar="FILE",
        type=_path("recording's path"),
        help="an NMEA recording, played as a receiver at 4800 baud",
    )
    serial = parser.add_argument_group("with --device")
    serial.add_argument(
        "--baud",
        metavar="N|auto",
        type=_baud,
        help="the receiver's rate (default 4800); auto tries "
        + ", ".join(str(rate) for rate in USUAL_RATES)
        + " until NMEA arrives",
    )
    serial.add_argument(
        "--via-gpsd",
        dest="via_gpsd",
        action="store_true",
        help="read the receiver through a private gpsd (any rate, any "
        "talker, binary protocols); Gondrel uses its GPS driver",
    )
    settings = parser.add_argument_group(
        "settings (any of these replaces what gondrel-settings saved, or the shortcut "
        "holds, for this run)"
    )
    settings.add_argument(
        "--map-type", dest="map_type", type=_map_type, metavar="normal|satellite|hybrid|physical"
    )
    settings.add_argument(
        "--lite", action="store_const", const=True, help="ask the map page for its lite form"
    )
    settings.add_argument(
        "--bluetooth",
        action="store_const",
        const=True,
        help="switch the radio of the Bluetooth stand-in on for the run "
        "(a mode in Wine's registry: no real adapter is touched)",
    )
    settings.add_argument(
        "--coordinates",
        action="store_const",
        const=True,
        help="copy the coordinates as text instead of a map link",
    )
    settings.add_argument(
        "--no-verify",
        dest="verify",
        action="store_const",
        const=False,
        help="accept positions that the receiver does not mark valid",
    )
    parser.add_argument(
        "--shortcut",
        metavar="NAME",
        type=_path("shortcut's name"),
        help="start Gondrel the way the Start-menu shortcut NAME, written "
        "by gondrel-settings, does",
    )
    parser.add_argument(
        "--headless",
        action="store_true",
        help="no window even when a display is there; the result is "
        "printed and the message answered",
    )
    parser.add_argument(
        "--open",
        action="store_true",
        help="after a run that copied a map link, open it in the desktop's " "browser (xdg-open)",
    )
    parser.add_argument(
        "--timeout",
        metavar="SECONDS",
        type=_seconds,
        help="stop Gondrel when there is no position this long after the " "start of the command",
    )
    parser.add_argument(
        "--setup",
        action="store_true",
        help="only prepare Gondrel's Wine prefix (as make install does), " "then end",
    )
    return parser


def parse(argv):
    parser = build_parser()
    given = parser.parse_args(argv)
    settings = {
        name: getattr(given, name)
        for name in ("map_type", "lite", "bluetooth", "coordinates", "verify")
        if getattr(given, name) is not None
    }
    source = next(
        (name for name in ("device", "gpsd", "replay") if getattr(given, name) is not None), None
    )
    if source != "device" and (given.via_gpsd or given.baud is not None):
        parser.error("--baud and --via-gpsd go with --device")
    if given.via_gpsd and given.baud is not None:
        parser.error("--via-gpsd finds the rate itself; leave out --baud")
    gpsd = default_gpsd() if given.gpsd is _DEFAULT_GPSD else given.gpsd
    return Request(
        source=source,
        device=given.device,
        gpsd=gpsd,
        replay=given.replay,
        shortcut=given.shortcut,
        settings=settings,
        headless=given.headless,
        timeout=given.timeout,
        open=given.open,
        baud=DEFAULT_BAUD if given.baud is None else given.baud,
        via_gpsd=given.via_gpsd,
        setup=given.setup,
    )
