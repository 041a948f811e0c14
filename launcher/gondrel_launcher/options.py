"""The command line of `gondrel`: one source, the settings that become Gondrel's launch
arguments, and how to run."""
import argparse
import os
from dataclasses import dataclass, field

from . import gpsd_address, launch_args

DESCRIPTION = """Run Gondrel on this desktop: wait for a GPS fix and put the position (or a
map link) on the clipboard. Without settings options, Gondrel uses what gondrel-settings
saved."""

EPILOG = """exit codes: 0 position copied, 1 Gondrel reported an error or ended without a
position, 2 bad options or settings that contradict the source, 3 the device or recording
cannot be used, 4 gpsd does not answer, 5 Wine or the programs are missing, 6 --timeout
passed, 130 interrupted"""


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


def _map_type(text):
    letter = launch_args.map_type_letter(text)
    if letter is None:
        raise argparse.ArgumentTypeError(
            f"'{text}' is not a map type: normal, satellite, hybrid or physical")
    return letter


def _gpsd(text):
    try:
        return gpsd_address.parse(text)
    except ValueError as fault:
        raise argparse.ArgumentTypeError(str(fault)) from None


def _seconds(text):
    try:
        value = float(text)
    except ValueError:
        value = 0
    if value <= 0:
        raise argparse.ArgumentTypeError(f"'{text}' is not a number of seconds above 0")
    return value


def default_gpsd():
    """The gpsd that --gpsd without a value, and the settings' API port, mean."""
    try:
        return gpsd_address.parse(os.environ.get("GONDREL_GPSD", ""))
    except ValueError:
        return gpsd_address.DEFAULT_HOST, gpsd_address.DEFAULT_PORT


def build_parser():
    parser = argparse.ArgumentParser(prog="gondrel", description=DESCRIPTION, epilog=EPILOG)
    where = parser.add_argument_group("where positions come from (one of)")
    sources = where.add_mutually_exclusive_group()
    sources.add_argument("--device", metavar="PATH",
                         help="a serial GPS receiver such as /dev/ttyUSB0, /dev/ttyACM0 "
                              "or /dev/rfcomm0 (NMEA at 4800 baud)")
    sources.add_argument("--gpsd", metavar="HOST[:PORT]", nargs="?", type=_gpsd,
                         const=default_gpsd(),
                         help="a running gpsd (default: GONDREL_GPSD, or "
                              f"{gpsd_address.DEFAULT_HOST}:{gpsd_address.DEFAULT_PORT})")
    sources.add_argument("--replay", metavar="FILE",
                         help="an NMEA recording, played as a receiver at 4800 baud")
    settings = parser.add_argument_group(
        "settings (any of these replaces what gondrel-settings saved)")
    settings.add_argument("--map-type", dest="map_type", type=_map_type,
                          metavar="normal|satellite|hybrid|physical")
    settings.add_argument("--lite", action="store_const", const=True,
                          help="ask the map page for its lite form")
    settings.add_argument("--bluetooth", action="store_const", const=True,
                          help="switch the Bluetooth radio on for the run")
    settings.add_argument("--coordinates", action="store_const", const=True,
                          help="copy the coordinates as text instead of a map link")
    settings.add_argument("--no-verify", dest="verify", action="store_const", const=False,
                          help="accept positions that the receiver does not mark valid")
    parser.add_argument("--shortcut", metavar="NAME",
                        help="start Gondrel the way the Start-menu shortcut NAME, written "
                             "by gondrel-settings, does")
    parser.add_argument("--headless", action="store_true",
                        help="no window even when a display is there; the result is "
                             "printed and the message answered")
    parser.add_argument("--open", action="store_true",
                        help="after a run that copied a map link, open it in the desktop's "
                             "browser (xdg-open)")
    parser.add_argument("--timeout", metavar="SECONDS", type=_seconds,
                        help="stop Gondrel when it has no position after this long")
    return parser


def parse(argv):
    parser = build_parser()
    given = parser.parse_args(argv)
    settings = {name: getattr(given, name)
                for name in ("map_type", "lite", "bluetooth", "coordinates", "verify")
                if getattr(given, name) is not None}
    if given.shortcut is not None and settings:
        parser.error("--shortcut brings its own settings; leave out the settings options")
    source = next((name for name in ("device", "gpsd", "replay")
                   if getattr(given, name) is not None), None)
    return Request(source=source, device=given.device, gpsd=given.gpsd,
                   replay=given.replay, shortcut=given.shortcut, settings=settings,
                   headless=given.headless, timeout=given.timeout,
                   open=given.open)
