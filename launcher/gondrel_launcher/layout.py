"""Where the launcher finds the Windows programs, its helpers and its Wine prefix.

Installed (make install), everything sits in PREFIX/lib/gondrel: the programs and this
package side by side, the helpers in helpers/. Run from a source tree, the programs are
those of build/win/bin (or of GONDREL_PROGRAMS), the window driver is build/win/tools'
and the other helpers are the tree's tools/."""
import os
from dataclasses import dataclass

PROGRAMS = ("gondrel.exe", "settings.exe", "gpsapi.dll", "BTHUTIL.dll", "bttray.exe")


@dataclass
class Layout:
    programs: str  # the directory of gondrel.exe and settings.exe
    windriver: str  # windriver.exe
    replay_tool: str  # nmea_replay.py


def find():
    base = os.path.dirname(os.path.dirname(os.path.realpath(__file__)))
    installed = os.path.isfile(os.path.join(base, "gondrel.exe"))
    if installed:
        programs = base
        windriver = os.path.join(base, "helpers", "windriver.exe")
        replay_tool = os.path.join(base, "helpers", "nmea_replay.py")
    else:
        tree = os.path.dirname(base)
        programs = os.path.join(tree, "build", "win", "bin")
        windriver = os.path.join(tree, "build", "win", "tools", "windriver.exe")
        replay_tool = os.path.join(tree, "tools", "nmea_replay.py")
    programs = os.environ.get("GONDREL_PROGRAMS", programs)
    if "GONDREL_PROGRAMS" in os.environ and not installed:
        windriver = os.path.join(os.path.dirname(programs), "tools", "windriver.exe")
    return Layout(programs, windriver, replay_tool)


def prefix_path():
    """Gondrel's private Wine prefix: GONDREL_PREFIX, else in the XDG data folder."""
    if os.environ.get("GONDREL_PREFIX"):
        return os.path.abspath(os.environ["GONDREL_PREFIX"])
    data = os.environ.get("XDG_DATA_HOME") or os.path.join(os.path.expanduser("~"),
                                                           ".local", "share")
    return os.path.join(data, "gondrel", "prefix")
