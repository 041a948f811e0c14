"""Whether the X display that DISPLAY names has a server behind it: Wine's x11 driver
started without one makes Gondrel end at once, and only "ended without a position" would
say so."""
import socket

_SOCKETS = "/tmp/.X11-unix/X{}"
_TCP_BASE = 6000
_SECONDS = 3.0


def _accepts(family, address):
    try:
        with socket.socket(family, socket.SOCK_STREAM) as probe:
            probe.settimeout(_SECONDS)
            probe.connect(address)
            return True
    except OSError:
        return False


def reachable(display):
    """False when nothing listens where `display` ("[host]:N[.screen]") points; True when
    something does, or for a form this check does not know (the server may well be
    there)."""
    host, colon, rest = display.rpartition(":")
    number = rest.split(".")[0]
    if not colon or not (number.isascii() and number.isdigit()) or "/" in host:
        return True
    if host in ("", "unix"):
        path = _SOCKETS.format(number)
        return _accepts(socket.AF_UNIX, "\0" + path) or _accepts(socket.AF_UNIX, path)
    try:
        found = socket.getaddrinfo(host, _TCP_BASE + int(number), type=socket.SOCK_STREAM)
    except (OSError, UnicodeError):
        return False
    return any(_accepts(family, address) for family, _, _, _, address in found)
