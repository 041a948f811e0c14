"""The command line of `gondrel`: one source, the settings that become Gondrel's launch
arguments, and how to run."""
import argparse
import math
import os
from dataclasses import dataclass, field

from . import gpsd_address, launch_args, relay
from .errors import USAGE, LauncherError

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
    letter = launch_args.map_type_letter(text)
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
        return gpsd_address.parse(text)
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
    if text.isascii() and text.isdigit() and relay.speed_constant(int(text)) is not None:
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
        return gpsd_address.DEFAULT_HOST, gpsd_address.DEFAULT_PORT
    try:
        return gpsd_address.parse(text)
    except ValueError as fault:
        raise LauncherError(
            f"GONDREL_GPSD is not a gpsd address: {fault}. Set it to "
            "HOST:PORT (an IPv6 host in brackets), or unset it for "
            f"{gpsd_address.DEFAULT_HOST}:{gpsd_address.DEFAULT_PORT}.",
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
        f"{gpsd_address.DEFAULT_HOST}:{gpsd_address.DEFAULT_PORT})",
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
        + ", ".join(str(rate) for rate in relay.AUTO_RATES)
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
        baud=relay.DEFAULT_BAUD if given.baud is None else given.baud,
        via_gpsd=given.via_gpsd,
        setup=given.setup,
    )
