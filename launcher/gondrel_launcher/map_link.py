"""What happens after a run that copied a map link: `--open` hands the link to the
desktop's browser (xdg-open), and while the programs were built with the placeholder
map-page host, one note says that such a link opens only where the page is served.

The build says which host its links carry in map-host.txt beside the programs: the host
(with an optional :port) on the first line, and `placeholder` on the second line when that
host is the build's default, which serves no page. This module alone reads that file; the
top-level CMakeLists.txt alone writes it."""
import os
import shutil
import subprocess
from urllib.parse import urlsplit

from . import desktop_clipboard

HOST_FILE = "map-host.txt"
PAGE_PATH = "/soft/gondrel/map.php"
PLACEHOLDER_NOTE = (
    "This link opens only where the map page is served, and {host} is the build's "
    "placeholder, which serves none. To see the page on this machine, run `make map-demo` "
    "in Gondrel's source; to build for a real host, "
    "`make CMAKE_ARGS=-DGONDREL_MAP_HOST=HOST[:PORT]` (see docs/map-page.md)."
)


def build_host(programs):
    """(host, is_placeholder) from the programs' map-host.txt, or None without one."""
    try:
        with open(os.path.join(programs, HOST_FILE), encoding="utf-8") as file:
            lines = file.read().split("\n")
    except OSError:
        return None
    host = lines[0].strip()
    if not host:
        return None
    return host, len(lines) > 1 and lines[1].strip() == "placeholder"


def link_host(text):
    """The host of a map link that Gondrel composed, or None for any other text."""
    if text is None or not text.startswith("http://"):
        return None
    parts = urlsplit(text)
    return parts.netloc if parts.path == PAGE_PATH and parts.netloc else None


def placeholder_note(copied, programs):
    """The note for a copied link that carries the build's placeholder host, else None."""
    host = link_host(copied)
    built = build_host(programs)
    if host is None or built is None or not built[1] or built[0] != host:
        return None
    return PLACEHOLDER_NOTE.format(host=host)


def open_link(copied):
    """Opens a copied map link with xdg-open; None when done, else why not."""
    if link_host(copied) is None:
        return (
            "Gondrel copied no map link (the coordinates setting is on),"
            " so there is nothing to open"
        )
    if shutil.which("xdg-open") is None:
        return "xdg-open is not installed (package xdg-utils), so the link was not opened"
    try:
        result = subprocess.run(
            ["xdg-open", copied],
            stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.PIPE,
            start_new_session=True,
            timeout=30,
        )
    except subprocess.TimeoutExpired:
        return "xdg-open did not return within 30 s"
    if result.returncode != 0:
        why = result.stderr.decode("utf-8", "replace").strip().splitlines()
        return "xdg-open could not open the link" + (f": {why[-1]}" if why else "")
    return None


NO_DESKTOP = (
    "There is no desktop to open the link on (neither DISPLAY nor WAYLAND_DISPLAY "
    "is set), so it was not opened"
)


def after_run(copied, programs, open_it, say, desktop=None):
    """The note (once) and, with --open, the browser, after a run that copied `copied`.
    Without a `desktop` (by default: this session's) xdg-open would hand the link to a text
    browser, with no terminal to show it in: the link is not opened."""
    note = placeholder_note(copied, programs)
    if note:
        say(note)
    if desktop is None:
        desktop = desktop_clipboard.has_desktop()
    if open_it and copied is not None:
        why_not = open_link(copied) if desktop or link_host(copied) is None else NO_DESKTOP
        if why_not:
            say(f"{why_not}.")
