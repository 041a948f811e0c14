"""gpsd addresses as --gpsd takes them ("host", "host:port", "[IPv6]:port") and as the GPS
driver reads them from GONDREL_GPSD ("host:port", an IPv6 host in brackets)."""
import ipaddress
import re

DEFAULT_HOST = "127.0.0.1"
DEFAULT_PORT = 2947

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
        return DEFAULT_PORT
    if not (port.isascii() and port.isdigit()):
        raise ValueError(f"'{text}': the port must be a number (1 to 65535), not '{port}'")
    number = int(port)
    if not 1 <= number <= 65535:
        raise ValueError(f"'{text}': the port must be 1 to 65535")
    return number


def parse(text):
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
            return _ipv6(text, text), DEFAULT_PORT
        except ValueError:
            raise ValueError(
                f"'{text}' is not a gpsd address: after the host comes at most "
                "one ':PORT' (an IPv6 host goes in brackets: [IPv6]:port)"
            ) from None
    match = _PLAIN.fullmatch(text)
    if match is None:
        raise ValueError(f"'{text}' is not a gpsd address ({_FORMS})")
    return _host_name(match.group(1), text), _port(match.group(2), text)


def for_driver(host, port):
    """The GONDREL_GPSD value for an address."""
    return f"[{host}]:{port}" if ":" in host else f"{host}:{port}"
