"""Where the launcher finds the Windows programs, its helpers and its Wine prefix.

Installed (make install), everything sits in PREFIX/lib/gondrel: the programs and this
package side by side, the helpers in helpers/. Run from a source tree, the programs are
those of build/win/bin, the Windows helpers that tree's tools/, the replay tool the source
tree's tools/. GONDREL_PROGRAMS names another folder of programs in either case; a build
tree's bin/ brings its tools/ beside it, any other folder uses the launcher's own helpers."""
import os
from dataclasses import dataclass

from .errors import WINE, LauncherError

PROGRAMS = ("gondrel.exe", "settings.exe", "gpsapi.dll", "BTHUTIL.dll", "bttray.exe")
_HELPERS = ("windriver.exe", "shortcut-launch.exe")


@dataclass
class Layout:
    programs: str  # the directory of gondrel.exe and settings.exe
    windriver: str  # windriver.exe
    shortcut_starter: str  # shortcut-launch.exe, which starts a shortcut as the device does
    replay_tool: str  # nmea_replay.py


def _has_helpers(folder):
    return all(os.path.isfile(os.path.join(folder, name)) for name in _HELPERS)


def find():
    base = os.path.dirname(os.path.dirname(os.path.realpath(__file__)))
    if os.path.isfile(os.path.join(base, "gondrel.exe")):
        programs, helpers = base, os.path.join(base, "helpers")
        replay_tool = os.path.join(helpers, "nmea_replay.py")
    else:
        tree = os.path.dirname(base)
        programs = os.path.join(tree, "build", "win", "bin")
        helpers = os.path.join(tree, "build", "win", "tools")
        replay_tool = os.path.join(tree, "tools", "nmea_replay.py")
    chosen = os.environ.get("GONDREL_PROGRAMS")
    if chosen:
        programs = os.path.abspath(chosen)
        if not os.path.isfile(os.path.join(programs, "gondrel.exe")):
            raise LauncherError(
                f"GONDREL_PROGRAMS names {programs}, which holds no "
                "gondrel.exe: point it at a folder of built programs (such "
                "as build/win/bin), or unset it.",
                WINE,
            )
        beside = os.path.join(os.path.dirname(programs), "tools")
        if _has_helpers(beside):
            helpers = beside
    return Layout(
        programs,
        os.path.join(helpers, "windriver.exe"),
        os.path.join(helpers, "shortcut-launch.exe"),
        replay_tool,
    )


def prefix_path():
    """Gondrel's private Wine prefix: GONDREL_PREFIX, else in the XDG data folder."""
    if os.environ.get("GONDREL_PREFIX"):
        return os.path.abspath(os.environ["GONDREL_PREFIX"])
    data = os.environ.get("XDG_DATA_HOME") or os.path.join(
        os.path.expanduser("~"), ".local", "share"
    )
    return os.path.join(data, "gondrel", "prefix")
