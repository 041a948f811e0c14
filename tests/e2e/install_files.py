"""Files beside the programs: "settings.ini" in the install directory, and throw-away copies
of the install directory for tests that take something out of it (a missing DLL). The
install directory itself is a copy of the build's programs (copy_programs.py), so no test
touches the "settings.ini" a user made in the build tree."""

import os
import shutil
import tempfile

from shared_names import SETTINGS
from wine_env import env

# The editor writes "# " and these strings of its string table before the six values.
COMMENT_STRINGS = (
    "IDS_GPS_PORT",
    "IDS_MAP_TYPE",
    "IDS_LITE_MAP",
    "IDS_BLUETOOTH",
    "IDS_COORDINATES_ONLY",
    "IDS_VERIFY_GPS_DATA",
)


class SettingsFile:
    """Places "settings.ini" beside the programs and takes it away again, putting back any
    file that was there before. A context manager; write() may be called again inside."""

    def __init__(self, lines=None, folder=None, newline="\n"):
        self.path = os.path.join(folder or env().bin, "settings.ini")
        self.lines = lines
        self.newline = newline
        self._saved = None

    def write(self, lines, newline=None):
        """lines: a list of texts (each ended by the newline), one text taken as it is, or
        the file's bytes."""
        if isinstance(lines, bytes):
            data = lines
        else:
            text = (
                lines
                if isinstance(lines, str)
                else "".join(line + (newline or self.newline) for line in lines)
            )
            data = text.encode("cp1252")
        with open(self.path, "wb") as f:
            f.write(data)

    def __enter__(self):
        if os.path.exists(self.path):
            with open(self.path, "rb") as f:
                self._saved = f.read()
        if self.lines is not None:
            self.write(self.lines)
        return self

    def __exit__(self, *exc):
        remove_settings(os.path.dirname(self.path))
        if self._saved is not None:
            with open(self.path, "wb") as f:
                f.write(self._saved)


def copy_programs(source, target, omit=()):
    """Copies the programs, the DLLs and the build's map-host.txt of folder source (never a
    settings.ini) into folder target, leaving out the names in omit (lower case)."""
    for name in os.listdir(source):
        path, lower = os.path.join(source, name), name.lower()
        wanted = lower.endswith((".exe", ".dll"))
        if os.path.isfile(path) and lower not in omit and (wanted or lower == "map-host.txt"):
            shutil.copy2(path, target)


def remove_settings(folder=None):
    path = os.path.join(folder or env().bin, "settings.ini")
    if os.path.exists(path):
        os.remove(path)


def settings_lines(port, map_type="n", lite=False, bluetooth=False, coordinates=False, verify=True):
    """The twelve lines the settings editor writes: a comment before each value."""

    def flag(on):
        return "1" if on else "0"

    values = (port, map_type, flag(lite), flag(bluetooth), flag(coordinates), flag(verify))
    lines = []
    for name, value in zip(COMMENT_STRINGS, values):
        lines += ["# " + SETTINGS.string(name), value]
    return lines


class InstallCopy:
    """A temporary copy of the install directory's programs and DLLs, without the names in
    omit. Its path is .path; it is removed at the end."""

    def __init__(self, omit=()):
        self.omit = {name.lower() for name in omit}
        self.path = None

    def __enter__(self):
        self.path = tempfile.mkdtemp(prefix="install-", dir=env().scratch)
        copy_programs(env().bin, self.path, self.omit)
        return self

    def program(self, name):
        return os.path.join(self.path, name)

    def __exit__(self, *exc):
        shutil.rmtree(self.path, ignore_errors=True)
