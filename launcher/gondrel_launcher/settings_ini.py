"""The settings of a "settings.ini" beside Gondrel, read the way Gondrel reads them."""

import codecs
import time

from . import contract
from .launch_args import PORT_ROOM, SETTING_NAMES

LINE_ROOM = 71  # Gondrel reads at most 71 characters of a line at a time
# What Windows reports for an open of a file that another program holds, as the editor's
# save does for a moment while it swaps the new file in.
ERROR_SHARING_VIOLATION = 32


def _pieces(text):
    """The text as Gondrel's line reader hands it out: up to a line feed, or 71
    characters when the line is longer (its rest then comes as a piece of its own)."""
    start = 0
    while start < len(text):
        end = text.find("\n", start, start + LINE_ROOM)
        end = start + LINE_ROOM if end < 0 else end + 1
        yield text[start:end]
        start = end


def settings_from_text(text):
    """(port, settings): the port of the first setting line (None when the text has no
    setting line) and the settings of the lines after it, as launch_args.DEFAULT_SETTINGS
    names them; a setting without its line is left out."""
    text = text.replace("\r\n", "\n")  # text mode reading drops the CR of a CR LF
    lines = [piece for piece in _pieces(text) if piece[0] not in "#\n\r"]
    if not lines:
        return None, {}
    settings = {}
    for name, line in zip(SETTING_NAMES, lines[1:]):
        settings[name] = line[0] if name == "map_type" else line[0] == "1"
    return lines[0][:PORT_ROOM].rstrip(" \r\n"), settings


def _held(error):
    return getattr(error, "winerror", None) == ERROR_SHARING_VIOLATION


def _read_bytes(path, opener, clock, pause):
    """The file's bytes, the open tried again while another program holds the file, as
    Gondrel and the editor do (common/sharing_retry.h); the last error is raised."""
    retry = contract.sharing_retry()
    start = clock()
    while True:
        try:
            with opener(path, "rb") as file:
                return file.read()
        except OSError as error:
            if not _held(error) or (clock() - start) * 1000 >= retry["kSharingRetryMs"]:
                raise
        pause(retry["kSharingRetryPauseMs"] / 1000)


def read(path, opener=open, clock=time.monotonic, pause=time.sleep):
    """(port, settings) of the file at `path` (see settings_from_text); None when it is
    missing. The file is 8-bit text; the values the editor writes are plain ASCII. A UTF-8
    byte-order mark at the very start, as desktop text editors write one, is not part of the
    first line. An open that finds the file held by another program (only Windows reports
    that) is tried again for up to two seconds."""
    try:
        data = _read_bytes(path, opener, clock, pause)
    except FileNotFoundError:
        return None
    if data.startswith(codecs.BOM_UTF8):
        data = data[len(codecs.BOM_UTF8) :]
    return settings_from_text(data.decode("latin-1"))
