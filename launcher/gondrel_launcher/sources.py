"""Checks of the three sources before Wine starts, so that the usual faults get a message
that says what to do instead of Gondrel's own box about a COM port that did not open."""
import glob
import grp
import os
import socket
import stat

from . import gpsd_address
from .errors import GPSD, SOURCE, USAGE, LauncherError


def _group_name(gid):
    try:
        return grp.getgrgid(gid).gr_name
    except KeyError:
        return str(gid)


def check_device(path):
    """A serial device we can open for reading and writing; its full path."""
    try:
        info = os.stat(path)
    except FileNotFoundError:
        raise LauncherError(
            f"No such device: {path}. Is the receiver plugged in (or paired, for "
            "/dev/rfcomm0)? Serial receivers usually appear as /dev/ttyUSB0 or "
            "/dev/ttyACM0.",
            SOURCE,
        ) from None
    except OSError as fault:
        raise LauncherError(f"Cannot use {path}: {fault.strerror}.", SOURCE) from None
    if not stat.S_ISCHR(info.st_mode):
        raise LauncherError(
            f"{path} is not a serial device (use --replay for a " "recording).", SOURCE
        )
    if not os.access(path, os.R_OK | os.W_OK):
        group = _group_name(info.st_gid)
        raise LauncherError(
            f"No permission to open {path}: it belongs to the group '{group}'. Add "
            f"yourself to it (sudo usermod -aG {group} $USER) and log in again.",
            SOURCE,
        )
    return os.path.realpath(path)


def check_recording(path):
    """A readable recording; its full path."""
    if os.path.isdir(path):
        raise LauncherError(
            f"{path} is a folder, not a recording: give the file of NMEA "
            "sentences that --replay plays.",
            SOURCE,
        )
    if os.path.exists(path) and not os.path.isfile(path):
        raise LauncherError(
            f"{path} is not a file: a recording is a file of NMEA sentences "
            "(a receiver's device goes with --device).",
            SOURCE,
        )
    if not os.path.isfile(path):
        raise LauncherError(f"No such recording: {path}.", SOURCE)
    if not os.access(path, os.R_OK):
        raise LauncherError(f"No permission to read {path}.", SOURCE)
    return os.path.abspath(path)


# Where serial receivers appear: USB serial adapters, USB modems (CDC ACM), bound
# Bluetooth serial links, and udev's stable names of the first two.
RECEIVER_PATTERNS = ("/dev/ttyUSB*", "/dev/ttyACM*", "/dev/rfcomm*", "/dev/serial/by-id/*")


def receiver_devices():
    """The devices present that look like receivers, a stable name with what it points at."""
    found = []
    for pattern in RECEIVER_PATTERNS:
        for path in sorted(glob.glob(pattern)):
            target = os.path.realpath(path)
            found.append(f"{path} (= {target})" if os.path.islink(path) else path)
    return found


def _choices():
    devices = receiver_devices()
    seen = (
        f"Devices that look like receivers: {', '.join(devices)}."
        if devices
        else "No device that looks like a receiver is plugged in "
        f"({', '.join(RECEIVER_PATTERNS)})."
    )
    return (
        "Say where positions come from: --device PATH (a receiver), --gpsd "
        "[HOST[:PORT]] (a running gpsd) or --replay FILE (an NMEA recording). " + seen
    )


def check_gpsd(host, port, timeout=3.0, chosen=True):
    """Fails unless something accepts connections at gpsd's address. `chosen`: the user
    asked for gpsd (else it is only what runs without a source option)."""
    where = gpsd_address.for_driver(host, port)
    try:
        with socket.create_connection((host, port), timeout=timeout):
            return
    except UnicodeError:  # a name the resolver cannot even be asked about
        raise LauncherError(
            f"{host} is not a host name: each part between dots has 1 to 63 "
            "characters. Check the name in --gpsd (or GONDREL_GPSD).",
            USAGE,
        ) from None
    except socket.gaierror as fault:
        raise LauncherError(
            f"Cannot find the gpsd host {host}: {fault.strerror}. Check the name in --gpsd "
            "(or GONDREL_GPSD), or give an IP address.",
            GPSD,
        ) from None
    except OSError as fault:
        reason = fault.strerror or str(fault)
    if not chosen:
        raise LauncherError(
            f"No source given, and no gpsd at {where} ({reason}). " + _choices(), GPSD
        )
    hint = (
        "start it (sudo systemctl start gpsd.socket), or point --gpsd at "
        "the host and port where it runs"
    )
    raise LauncherError(f"gpsd is not running at {where} ({reason}): {hint}.", GPSD)
