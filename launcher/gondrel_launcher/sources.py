"""Checks of the three sources before Wine starts, so that the usual faults get a message
that says what to do instead of Gondrel's own box about a COM port that did not open."""
import grp
import os
import socket
import stat

from . import gpsd_address
from .errors import GPSD, SOURCE, LauncherError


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
            "/dev/ttyACM0.", SOURCE) from None
    except OSError as fault:
        raise LauncherError(f"Cannot use {path}: {fault.strerror}.", SOURCE) from None
    if not stat.S_ISCHR(info.st_mode):
        raise LauncherError(f"{path} is not a serial device (use --replay for a "
                            "recording).", SOURCE)
    if not os.access(path, os.R_OK | os.W_OK):
        group = _group_name(info.st_gid)
        raise LauncherError(
            f"No permission to open {path}: it belongs to the group '{group}'. Add "
            f"yourself to it (sudo usermod -aG {group} $USER) and log in again.", SOURCE)
    return os.path.realpath(path)


def check_recording(path):
    """A readable recording; its full path."""
    if not os.path.isfile(path):
        raise LauncherError(f"No such recording: {path}.", SOURCE)
    if not os.access(path, os.R_OK):
        raise LauncherError(f"No permission to read {path}.", SOURCE)
    return os.path.abspath(path)


def check_gpsd(host, port, timeout=3.0):
    """Fails unless something accepts connections at gpsd's address."""
    try:
        with socket.create_connection((host, port), timeout=timeout):
            return
    except OSError as fault:
        reason = fault.strerror or str(fault)
    where = gpsd_address.for_driver(host, port)
    hint = ("start it (sudo systemctl start gpsd.socket), or point --gpsd at "
            "the host and port where it runs")
    raise LauncherError(f"gpsd is not running at {where} ({reason}): {hint}.", GPSD)
