"""What `gondrel-settings` saves and how `gondrel` reads it: "settings.ini" beside the
programs, read the way Gondrel reads it, and the Start-menu shortcuts in the prefix; and the
`gondrel-settings` command, the settings editor in a window on this desktop."""
import argparse
import codecs
import os
import pwd
import re
import subprocess
import sys
import tempfile
import time

from . import contract, prefix
from . import wine as winelib
from .errors import USAGE, WINE, LauncherError
from .options import PORT_ROOM, SETTING_NAMES

# ---- The settings of a "settings.ini" beside Gondrel, read the way Gondrel reads them.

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
    setting line) and the settings of the lines after it, as options.DEFAULT_SETTINGS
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


def read_settings_ini(path, opener=open, clock=time.monotonic, pause=time.sleep):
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


# ---- Shortcut files of the Start menu: `<length>#"<target>" <launch arguments>`, where the
# length counts the quoted target, both quotation marks included.

# A user's Start-menu programs, below the user's folder of the prefix (drive_c/users/NAME).
PROGRAMS_FOLDER = ("AppData", "Roaming", "Microsoft", "Windows", "Start Menu", "Programs")
_HEAD = re.compile(r"([0-9]+)#")


def parse_shortcut(text):
    """(target, arguments) of a shortcut file's text; None when it is not one.
    `arguments` is the text after the one space that follows the quoted target."""
    head = _HEAD.match(text)
    if head is None:
        return None
    length = int(head.group(1))
    quoted = text[head.end() : head.end() + length]
    if len(quoted) != length or length < 2 or quoted[0] != '"' or quoted[-1] != '"':
        return None
    rest = text[head.end() + length :]
    return quoted[1:-1], rest[1:] if rest.startswith(" ") else rest


def programs_folders(wine_prefix):
    """The Start menu's programs folders of the prefix's users, ours first."""
    users = os.path.join(wine_prefix, "drive_c", "users")
    names = sorted(n for n in os.listdir(users) if n != "Public") if os.path.isdir(users) else []
    me = pwd.getpwuid(os.getuid()).pw_name
    names.sort(key=lambda name: name != me)
    folders = [os.path.join(users, n, *PROGRAMS_FOLDER) for n in names]
    return [folder for folder in folders if os.path.isdir(folder)]


def find_shortcut(wine_prefix, name):
    """(path, target, arguments) of the shortcut NAME; LauncherError when there is none."""
    wanted = name[:-4] if name.lower().endswith(".lnk") else name
    seen = []
    for folder in programs_folders(wine_prefix):
        for entry in sorted(os.listdir(folder)):
            if not entry.lower().endswith(".lnk"):
                continue
            seen.append(entry[:-4])
            if entry[:-4].lower() != wanted.lower():
                continue
            path = os.path.join(folder, entry)
            with open(path, "rb") as file:
                parsed = parse_shortcut(file.read().decode("latin-1"))
            if parsed is None:
                raise LauncherError(f"{path} is not a shortcut to Gondrel.", USAGE)
            return (path, *parsed)
    known = ", ".join(seen) if seen else "none yet (write one with gondrel-settings)"
    raise LauncherError(f"No shortcut named '{name}'. Shortcuts: {known}.", USAGE)


# ---- `gondrel-settings`: the settings editor in a window on this desktop. What it saves
# ("settings.ini" beside the programs, or a Start-menu shortcut in the prefix) is what
# `gondrel` and `gondrel --shortcut NAME` then use.

LAYOUTS = {"pocketpc": "PocketPC", "smartphone": "Smartphone"}


def say(text):
    print(f"gondrel-settings: {text}", file=sys.stderr, flush=True)


def parse(argv):
    parser = argparse.ArgumentParser(
        prog="gondrel-settings",
        description="Edit Gondrel's settings, save them for `gondrel`, or write Start-menu "
        "shortcuts for `gondrel --shortcut NAME`.",
    )
    parser.add_argument(
        "--layout",
        choices=sorted(LAYOUTS),
        default="pocketpc",
        help="the editor's layout: a Pocket PC's or a Smartphone's " "(default pocketpc)",
    )
    return parser.parse_args(argv)


def run(given):
    display = os.environ.get("DISPLAY", "")
    if not display:
        raise LauncherError("The settings editor needs a display (DISPLAY is not set).", USAGE)
    program = os.path.join(prefix.find_layout().programs, "settings.exe")
    if not os.path.isfile(program):
        raise LauncherError(
            f"{program} is missing: build Gondrel (make) and install it "
            "(make install), or set GONDREL_PROGRAMS.",
            WINE,
        )
    wine = winelib.find(prefix.prefix_path())
    prefix.prepare(wine, "x11", display, say=say).release()
    env = winelib.environment(
        wine, {"GONDREL_PLATFORM": LAYOUTS[given.layout]}, debug=winelib.PROGRAM_DEBUG
    )
    with tempfile.TemporaryFile() as log:
        status = subprocess.run(
            [wine.loader, program],
            stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL,
            stderr=log,
            env=env,
            start_new_session=True,
        ).returncode
        if status != 0:
            log.seek(0)
            details = log.read().decode("utf-8", "replace").strip()
            say(f"the editor ended with status {status}" + (f":\n{details}" if details else "."))
    return status


def main(argv=None):
    try:
        return run(parse(sys.argv[1:] if argv is None else argv))
    except LauncherError as fault:
        say(str(fault))
        return fault.exit_code
    except KeyboardInterrupt:
        return 130
