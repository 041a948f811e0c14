"""Shortcut files of the Start menu: `<length>#"<target>" <launch arguments>`, where the
length counts the quoted target, both quotation marks included."""
import os
import pwd
import re

from .errors import USAGE, LauncherError

_PROGRAMS_FOLDER = ("AppData", "Roaming", "Microsoft", "Windows", "Start Menu", "Programs")
_HEAD = re.compile(r"([0-9]+)#")


def parse(text):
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


def programs_folders(prefix):
    """The Start menu's programs folders of the prefix's users, ours first."""
    users = os.path.join(prefix, "drive_c", "users")
    names = sorted(n for n in os.listdir(users) if n != "Public") if os.path.isdir(users) else []
    me = pwd.getpwuid(os.getuid()).pw_name
    names.sort(key=lambda name: name != me)
    folders = [os.path.join(users, n, *_PROGRAMS_FOLDER) for n in names]
    return [folder for folder in folders if os.path.isdir(folder)]


def find(prefix, name):
    """(path, target, arguments) of the shortcut NAME; LauncherError when there is none."""
    wanted = name[:-4] if name.lower().endswith(".lnk") else name
    seen = []
    for folder in programs_folders(prefix):
        for entry in sorted(os.listdir(folder)):
            if not entry.lower().endswith(".lnk"):
                continue
            seen.append(entry[:-4])
            if entry[:-4].lower() != wanted.lower():
                continue
            path = os.path.join(folder, entry)
            with open(path, "rb") as file:
                parsed = parse(file.read().decode("latin-1"))
            if parsed is None:
                raise LauncherError(f"{path} is not a shortcut to Gondrel.", USAGE)
            return (path, *parsed)
    known = ", ".join(seen) if seen else "none yet (write one with gondrel-settings)"
    raise LauncherError(f"No shortcut named '{name}'. Shortcuts: {known}.", USAGE)
