"""The port that a "settings.ini" beside Gondrel names, read the way Gondrel reads it."""

import codecs

LINE_ROOM = 71  # Gondrel reads at most 71 characters of a line at a time
PORT_ROOM = 9  # characters of the port name that Gondrel keeps


def _pieces(text):
    """The text as Gondrel's line reader hands it out: up to a line feed, or 71
    characters when the line is longer (its rest then comes as a piece of its own)."""
    start = 0
    while start < len(text):
        end = text.find("\n", start, start + LINE_ROOM)
        end = start + LINE_ROOM if end < 0 else end + 1
        yield text[start:end]
        start = end


def port_from_text(text):
    """The port of the first setting line, or None when the text has no setting line."""
    text = text.replace("\r\n", "\n")  # text mode reading drops the CR of a CR LF
    for piece in _pieces(text):
        if piece[0] in "#\n\r":
            continue
        return piece[:PORT_ROOM].rstrip(" \r\n")
    return None


def read_port(path):
    """The port that the file at `path` names; None when it is missing or names none.
    The file is 8-bit text; port names are plain ASCII. A UTF-8 byte-order mark at the
    very start, as desktop text editors write one, is not part of the first line."""
    try:
        with open(path, "rb") as file:
            data = file.read()
    except FileNotFoundError:
        return None
    if data.startswith(codecs.BOM_UTF8):
        data = data[len(codecs.BOM_UTF8):]
    return port_from_text(data.decode("latin-1"))
