"""prefix_copy.py run TREE NAME COMMAND...   |   prefix_copy.py down TREE

Each end-to-end file runs in a folder of its own, TREE/e2e-runs/NAME, laid out as a win tree
is: bin (a copy of the tree's programs: the tests write "settings.ini" beside them), tools and
testing (links to the tree's), and wineprefix, a copy of the tree's prepared prefix with a
server of its own. Programs of one prefix share a desktop, a clipboard, a registry and COM
ports; programs of two copies share nothing, so the files run side by side.

run makes the folder afresh (a folder left by an earlier run goes first, its server stopped),
runs COMMAND there with WINEPREFIX, GONDREL_BIN and GONDREL_TOOLS pointing into it, stops the
copy's server and removes the folder when COMMAND passed; a failed run's folder stays for a
look until the next run. down stops the server of every copy: ctest's cleanup fixture runs
it, for runs that ctest killed on a time-out.

The copy takes about a second: the programs of Wine itself (the DLLs and programs under
drive_c/windows, 700 MB, which nothing in a prefix writes to once it is made) are hard
links to the prepared prefix's; everything else is copied.
"""

import os
import shutil
import signal
import subprocess
import sys

from copy_programs import copy as copy_programs
from wine_env import REPO

RUNS = "e2e-runs"
PREFIX = "wineprefix"
WINE_PREFIX_TOOL = os.path.join(REPO, "tools", "wine-prefix.sh")
# What the tests and the launcher leave in a prefix: scratch files and links to
# pseudo-terminals that are gone. A copy starts without them.
LEFT_BY_RUNS = {"e2e", "ports", "gondrel-serial", "gondrel-clipboard"}
WINE_PROGRAMS = os.path.join("drive_c", "windows")
WINE_PROGRAM_ENDINGS = (
    ".dll",
    ".exe",
    ".nls",
    ".sys",
    ".drv",
    ".ocx",
    ".cpl",
    ".acm",
    ".tlb",
    ".msstyles",
)
UP_ATTEMPTS = 3
QUIET = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def _copy_file(source, target, relative):
    shared = relative.startswith(WINE_PROGRAMS + os.sep) and relative.lower().endswith(
        WINE_PROGRAM_ENDINGS
    )
    if shared:
        os.link(source, target)
    else:
        shutil.copy2(source, target)


def _copy_link(source, target, prefix, copy):
    """A link into the prefix (dosdevices/com5 -> PREFIX/ports/com5) leads into the copy."""
    destination = os.readlink(source)
    if destination == prefix or destination.startswith(prefix + os.sep):
        destination = copy + destination[len(prefix) :]
    os.symlink(destination, target)


def copy_prefix(prefix, copy):
    """A copy of the prepared prefix at `copy` (made afresh)."""
    prefix, copy = os.path.abspath(prefix), os.path.abspath(copy)
    shutil.rmtree(copy, ignore_errors=True)
    for root, folders, files in os.walk(prefix):
        relative = os.path.relpath(root, prefix)
        if relative == ".":
            folders[:] = [name for name in folders if name not in LEFT_BY_RUNS]
            relative = ""
        os.makedirs(os.path.join(copy, relative), exist_ok=True)
        shutil.copystat(root, os.path.join(copy, relative))
        for name in files + [name for name in folders if os.path.islink(os.path.join(root, name))]:
            source = os.path.join(root, name)
            target = os.path.join(copy, relative, name)
            try:
                if os.path.islink(source):
                    _copy_link(source, target, prefix, copy)
                else:
                    _copy_file(source, target, os.path.join(relative, name))
            except FileNotFoundError:
                pass  # a scratch file of a program running in the prepared prefix, gone
        folders[:] = [name for name in folders if not os.path.islink(os.path.join(root, name))]


def server(action, prefix):
    """wine-prefix.sh up|down for a copy (up: headless, as the tree's own after its fixture).
    A copy's first start now and then fails while many copies start at once beside the
    tree's own programs: up is tried again, its server stopped in between, and a last failure
    shows what the tool said."""
    if action == "down":
        subprocess.run([WINE_PREFIX_TOOL, action, prefix], **QUIET)
        return
    for attempt in range(UP_ATTEMPTS):
        started = subprocess.run(
            [WINE_PREFIX_TOOL, action, prefix],
            stdin=subprocess.DEVNULL,
            stdout=subprocess.PIPE,
            stderr=subprocess.STDOUT,
            text=True,
        )
        if started.returncode == 0:
            return
        said = started.stdout.strip() or "(nothing)"
        print(f"{prefix}: up failed (exit {started.returncode}): {said}", file=sys.stderr)
        server("down", prefix)
    raise SystemExit(f"the server of {prefix} did not come up in {UP_ATTEMPTS} tries")


def run(tree, name, command):
    folder = os.path.join(tree, RUNS, name)
    prefix = os.path.join(folder, PREFIX)
    if os.path.isdir(prefix):
        server("down", prefix)
    shutil.rmtree(folder, ignore_errors=True)
    copy_programs(tree, folder)
    copy_prefix(os.path.join(tree, PREFIX), prefix)
    server("up", prefix)
    environment = dict(
        os.environ,
        WINEPREFIX=prefix,
        GONDREL_BIN=os.path.join(folder, "bin"),
        GONDREL_TOOLS=os.path.join(folder, "tools"),
    )
    test = None
    try:
        test = subprocess.Popen(command, env=environment)
        code = test.wait()
    finally:
        if test is not None and test.poll() is None:
            test.kill()
            test.wait()
        server("down", prefix)
    if code == 0:
        shutil.rmtree(folder, ignore_errors=True)
    else:
        print(f"{folder} is kept for a look (the next run removes it)", file=sys.stderr)
    return code


def down(tree):
    runs = os.path.join(tree, RUNS)
    names = sorted(os.listdir(runs)) if os.path.isdir(runs) else []
    for name in names:
        prefix = os.path.join(runs, name, PREFIX)
        if os.path.isdir(prefix):
            server("down", prefix)
    print(f"servers of {len(names)} prefix copies in {runs} stopped")
    return 0


def _stopped(number, frame):
    raise SystemExit(128 + number)  # ctest ends a test that ran too long: stop its copy too


def main(argv):
    if len(argv) >= 4 and argv[0] == "run":
        signal.signal(signal.SIGTERM, _stopped)
        return run(os.path.abspath(argv[1]), argv[2], argv[3:])
    if len(argv) == 2 and argv[0] == "down":
        return down(os.path.abspath(argv[1]))
    print("usage: prefix_copy.py run TREE NAME COMMAND... | down TREE", file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
