"""What one run needs: Gondrel's command line and the COM port to map, worked out from the
chosen source and from where the settings come (our options, a shortcut or
"settings.ini"), with the disagreements between them that would make a run pointless."""
from dataclasses import dataclass

from . import launch_args
from .errors import LauncherError, USAGE
from .shortcut_file import port_of

SERIAL_SOURCES = ("device", "replay")
SOURCE_OPTIONS = {"device": "--device", "replay": "--replay", "gpsd": "--gpsd"}


@dataclass
class Plan:
    command_line: str  # Gondrel's launch arguments; "" lets "settings.ini" apply
    com_number: int | None  # the COM port to map to the serial source, if any


def _mismatch(origin, port, source):
    if source is None:
        return LauncherError(
            f"{origin} names the serial port {port}; say where the receiver is with "
            "--device PATH or --replay FILE.", USAGE)
    if port == launch_args.DRIVER_PORT:
        wanted = "the GPS driver (API), which reads from gpsd"
    elif launch_args.com_number(port) is not None:
        wanted = f"the serial port {port}"
    else:
        wanted = f"the port '{port}', which is neither API nor a COM port"
    if source in SERIAL_SOURCES:
        fix = ("choose a COM port in gondrel-settings, or give the settings here "
               "(for example --map-type normal)")
    else:
        fix = ("choose API in gondrel-settings, or give the settings here "
               "(for example --map-type normal)")
    return LauncherError(
        f"{origin} names {wanted}, but {SOURCE_OPTIONS[source]} was given: {fix}.", USAGE)


def _checked_com(origin, port, source):
    """The COM number to map for `port` of `origin` when it suits `source`."""
    number = launch_args.com_number(port)
    if port == launch_args.DRIVER_PORT and source in (None, "gpsd"):
        return None
    if number is not None and source in SERIAL_SOURCES:
        return number
    raise _mismatch(origin, port, source)


def from_options(source, settings):
    """Settings given as options: the source decides the port."""
    if source in SERIAL_SOURCES:
        number = launch_args.DEFAULT_COM_NUMBER
        port = launch_args.com_port_name(number)
    else:
        number, port = None, launch_args.DRIVER_PORT
    return Plan(" ".join(launch_args.compose(port, settings)), number)


def from_shortcut(source, name, arguments):
    """A shortcut's own launch arguments, as the device's shell passes them."""
    port = port_of(arguments)
    return Plan(arguments, _checked_com(f"The shortcut '{name}'", port, source))


def from_settings_file(source, path, file_port):
    """No settings given: Gondrel reads "settings.ini" itself. Without one (or without
    a port in it) it runs on its defaults, which name API; a serial source then gets
    those defaults as explicit arguments with a COM port to map."""
    if file_port is None:
        if source in SERIAL_SOURCES:
            return from_options(source, {})
        return Plan("", None)
    return Plan("", _checked_com(f"The settings file {path}", file_port, source))
