"""gpsd addresses as --gpsd takes them ("host", "host:port", "[IPv6]:port") and as the GPS
driver reads them from GONDREL_GPSD ("host:port", an IPv6 host in brackets)."""
import re

DEFAULT_HOST = "127.0.0.1"
DEFAULT_PORT = 2947

_BRACKETED = re.compile(r"\[([0-9A-Fa-f:.%A-Za-z]+)\](?::([0-9]+))?")
_PLAIN = re.compile(r"([^\s:\[\]]+)(?::([0-9]+))?")


def parse(text):
    """(host, port) of an address; the port defaults to gpsd's own. ValueError for
    anything that is not an address."""
    if text.count(":") > 1 and not text.startswith("["):
        host, port = text, None  # a bare IPv6 address has no room for a port
    else:
        match = _BRACKETED.fullmatch(text) or _PLAIN.fullmatch(text)
        if match is None:
            raise ValueError(f"'{text}' is not a gpsd address (host, host:port or [IPv6]:port)")
        host, port = match.groups()
    number = DEFAULT_PORT if port is None else int(port)
    if not 1 <= number <= 65535:
        raise ValueError(f"'{text}': the port must be 1 to 65535")
    return host, number


def for_driver(host, port):
    """The GONDREL_GPSD value for an address."""
    return f"[{host}]:{port}" if ":" in host else f"{host}:{port}"
