"""`gondrel-settings`: the settings editor in a window on this desktop. What it saves
("settings.ini" beside the programs, or a Start-menu shortcut in the prefix) is what
`gondrel` and `gondrel --shortcut NAME` then use."""
import argparse
import os
import subprocess
import sys
import tempfile

from . import layout, prefix_setup
from . import wine as winelib
from .errors import USAGE, WINE, LauncherError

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
    program = os.path.join(layout.find().programs, "settings.exe")
    if not os.path.isfile(program):
        raise LauncherError(
            f"{program} is missing: build Gondrel (make) and install it "
            "(make install), or set GONDREL_PROGRAMS.",
            WINE,
        )
    wine = winelib.find(layout.prefix_path())
    prefix_setup.prepare(wine, "x11", display, say=say).release()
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
