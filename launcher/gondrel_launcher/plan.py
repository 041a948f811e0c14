"""What one run needs: Gondrel's command line and the COM port to map, worked out from the
chosen source, the settings saved in "settings.ini" or a shortcut, and the settings given as
options.

The source options choose the source and nothing else: every other saved setting stays.
Saved settings whose port suits the source are passed as they are saved (an empty command
line, so that Gondrel reads "settings.ini" itself, or the shortcut as the device's shell
starts it); otherwise Gondrel gets all six launch arguments, with the port the source needs
and the other five as saved, or as given on our command line."""
from dataclasses import dataclass

from . import launch_args
from .errors import USAGE, LauncherError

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
    settings: dict  # the settings saved after the port (launch_args.SETTING_NAMES)
    command_line: str = ""  # the saved form itself: a shortcut's arguments


def _suits(port, source):
    """The COM number to map, or None, when `port` suits `source`; False when not."""
    number = launch_args.com_number(port)
    if port == launch_args.DRIVER_PORT and source in (None, "gpsd"):
        return None
    if number is not None and source in SERIAL_SOURCES:
        return number
    return False


def _port_for(source, saved_port):
    """The port and COM number that `source` needs; a saved COM port is kept."""
    if source in SERIAL_SOURCES:
        number = launch_args.com_number(saved_port or "") or launch_args.DEFAULT_COM_NUMBER
        return launch_args.com_port_name(number), number
    return launch_args.DRIVER_PORT, None


def make(source, given, saved):
    """The plan for `source` ("device", "replay", "gpsd" or None), the settings `given` as
    options and the `saved` ones."""
    port = launch_args.DRIVER_PORT if saved.port is None else saved.port
    if source is None and port != launch_args.DRIVER_PORT:
        raise LauncherError(
            f"{saved.origin} names the port {port}, a serial port; say where the receiver "
            "is with --device PATH or --replay FILE (or use --gpsd).",
            USAGE,
        )
    settings = {**launch_args.DEFAULT_SETTINGS, **saved.settings, **given}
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
    arguments = launch_args.compose(port, settings)
    return Plan(
        " ".join(arguments), number, bluetooth=settings["bluetooth"], verify=settings["verify"]
    )


def from_shortcut(name, arguments):
    port, settings = launch_args.parse(arguments)
    return Saved(f"The shortcut '{name}'", port, settings, arguments)


def from_settings_file(path, found):
    """`found`: what settings_ini.read gave, None for no file."""
    port, settings = found if found is not None else (None, {})
    return Saved(f"The settings file {path}", port, settings)
