"""Gondrel's Wine prefix and what surrounds it: where the launcher finds the Windows
programs, its helpers and the prefix; whether the X display is there; the state the prefix
must be in for one run; and the locks that let runs share it."""
import fcntl
import os
import socket
import time
from dataclasses import dataclass

from . import contract
from . import wine as winelib
from .errors import NO_FIX, SOURCE, WINE, LauncherError
from .options import com_port_name

# ---- Where the launcher finds the Windows programs, its helpers and its Wine prefix.
#
# Installed (make install), everything sits in PREFIX/lib/gondrel: the programs, the helpers
# in helpers/, and this package in the launcher's own Python environment, venv/. Run from a
# source tree, the programs are those of build/win/bin, the Windows helpers that tree's
# tools/, the replay tool the source tree's tools/. GONDREL_PROGRAMS names another folder of
# programs in either case; a build tree's bin/ brings its tools/ beside it, any other folder
# uses the launcher's own helpers.

_PACKAGE = os.path.dirname(os.path.realpath(__file__))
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


def find_layout():
    installed = contract.installed_folder()
    if installed is not None:
        programs, helpers = installed, os.path.join(installed, "helpers")
        replay_tool = os.path.join(helpers, "nmea_replay.py")
    else:
        tree = os.path.dirname(os.path.dirname(_PACKAGE))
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


# ---- Whether the X display that DISPLAY names has a server behind it: Wine's x11 driver
# started without one makes Gondrel end at once, and only "ended without a position" would
# say so.

_X_SOCKETS = "/tmp/.X11-unix/X{}"
_X_TCP_BASE = 6000
_X_SECONDS = 3.0


def _accepts(family, address):
    try:
        with socket.socket(family, socket.SOCK_STREAM) as probe:
            probe.settimeout(_X_SECONDS)
            probe.connect(address)
            return True
    except OSError:
        return False


def display_reachable(display):
    """False when nothing listens where `display` ("[host]:N[.screen]") points; True when
    something does, or for a form this check does not know (the server may well be
    there)."""
    host, colon, rest = display.rpartition(":")
    number = rest.split(".")[0]
    if not colon or not (number.isascii() and number.isdigit()) or "/" in host:
        return True
    if host in ("", "unix"):
        path = _X_SOCKETS.format(number)
        return _accepts(socket.AF_UNIX, "\0" + path) or _accepts(socket.AF_UNIX, path)
    try:
        found = socket.getaddrinfo(host, _X_TCP_BASE + int(number), type=socket.SOCK_STREAM)
    except (OSError, UnicodeError):
        return False
    return any(_accepts(family, address) for family, _, _, _, address in found)


# ---- Brings the prefix into the state one run needs: its graphics driver, the COM ports
# mapped to the serial sources, and a server whose background services hold none of our
# streams; and keeps runs that share the prefix apart.
#
# Each COM port N is reached through a link of its own at a fixed path in the prefix
# (gondrel-serial/comN/port), and COM1 to COM9 (the ports the editor offers) are mapped so, once
# (by make install, or the first run); so the mapping never changes again. A run takes a COM
# port for itself (its lock, below): the one its settings name, or, when the launcher chooses the
# port, any free one; so two runs on two receivers never read each other's.
#
# Wine reads the COM mapping (HKLM\Software\Wine\Ports) and the graphics driver when its
# services and desktop start, which is when a server session starts; so a change takes a
# restart of the server. The services put the mapping into effect as links
# dosdevices/comN, which Wine follows at every open: a mapping that the registry holds but
# whose link leads elsewhere (a run stopped between its registry writes and the restart
# leaves that) also takes a restart, and after a restart the links are waited for. The
# desktop process also keeps the X display it started on, and the clipboard lives there: the
# display of the last start is kept in a file of the prefix, and a run on another display
# restarts the server too. A restart ends every program of the prefix: it waits until no
# other run is under way.

PORTS_KEY = r"HKLM\Software\Wine\Ports"
DRIVERS_KEY = r"HKCU\Software\Wine\Drivers"
_DISPLAY_FILE = "gondrel-display"
_RUNS_LOCK = "gondrel-runs.lock"
_PREMAPPED = range(1, 10)
_MAPPING_SECONDS = 30  # how long Wine's services may take to put the mapping into effect


def _port_folder(wine, number):
    return os.path.join(wine.prefix, "gondrel-serial", f"com{number}")


def serial_link(wine, number):
    """Where the serial source of the run that holds COM port `number` is linked."""
    return os.path.join(_port_folder(wine, number), "port")


def take_port(wine, number, fixed, deadline=None, check=None, say=print):
    """(COM number, hold) of a port for this run alone: `number` when it is free, else
    (unless `fixed`: the saved settings name it, so Gondrel opens just that one) the first
    free one of COM1 to COM9. Waits, saying so, while none is free; wait_for tells
    what `deadline` and `check` do."""
    numbers = [number] + ([] if fixed else [n for n in _PREMAPPED if n != number])

    def take():
        for candidate in numbers:
            hold = try_lock(os.path.join(_port_folder(wine, candidate), "lock"))
            if hold is not None:
                return candidate, hold
        return None

    port = com_port_name(number)
    busy = (
        f"{port} is in use by another run of Gondrel"
        if fixed
        else "COM1 to COM9 are all in use by other runs of Gondrel"
    )
    return wait_for(
        take,
        f"{busy}; waiting for it to end...",
        f"No position before the time-out: {busy}, and Gondrel was not started.",
        deadline,
        check,
        say,
    )


def _recorded_display(wine):
    try:
        with open(os.path.join(wine.prefix, _DISPLAY_FILE), encoding="utf-8") as file:
            return file.read()
    except FileNotFoundError:
        return None


def _record_display(wine, display):
    with open(os.path.join(wine.prefix, _DISPLAY_FILE), "w", encoding="utf-8") as file:
        file.write(display)


def _start(wine):
    """A server session whose services start now, on /dev/null; False when a server
    was running already."""
    fresh = winelib.start_server(wine)
    if fresh:
        winelib.run_quiet(wine, ["cmd", "/c", "exit"])
    return fresh


def _mapped_ports(com_number):
    return sorted(set(_PREMAPPED) | ({com_number} - {None}))


def _in_effect(wine, numbers, made_since_ns=0):
    """Whether Wine opens COM port N of `numbers` as the run's link for it, through a link
    made at `made_since_ns` (time.time_ns()) or later."""
    for number in numbers:
        link = os.path.join(wine.prefix, "dosdevices", f"com{number}")
        try:
            target = os.readlink(link)
            made_ns = os.lstat(link).st_mtime_ns
        except OSError:
            return False
        if target != serial_link(wine, number) or made_ns < made_since_ns:
            return False
    return True


def _changes(wine, driver, display, com_number):
    """The registry values to set, and whether the server must restart: on this display, or
    for a mapping that the registry holds but Wine does not follow."""
    numbers = _mapped_ports(com_number)
    wanted = {(DRIVERS_KEY, "Graphics"): driver}
    for number in numbers:
        wanted[(PORTS_KEY, f"COM{number}")] = serial_link(wine, number)
    found = {key: winelib.reg_values(wine, key) for key in (DRIVERS_KEY, PORTS_KEY)}
    values = {
        (key, name): value
        for (key, name), value in wanted.items()
        if found[key].get(name.lower()) != value
    }
    moved = driver == "x11" and _recorded_display(wine) != display
    return values, moved or not _in_effect(wine, numbers)


def _wait_until_in_effect(wine, numbers, restarted_ns, deadline=None):
    """Wine's services make the links anew (removing each, then linking it) soon after the
    server starts, but not always before the first program has ended; a port opened in
    between is not found. So every link is waited for until it has been made since the
    restart began (`restarted_ns`), as wait_for waits, with a bound of its own."""
    bound = time.monotonic() + _MAPPING_SECONDS

    def within_bound():
        if time.monotonic() >= bound:
            raise LauncherError(
                f"Wine did not map the COM ports to Gondrel's serial links within "
                f"{_MAPPING_SECONDS} seconds of its restart (see {wine.prefix}/dosdevices); "
                "try again.",
                WINE,
            )

    wait_for(
        lambda: _in_effect(wine, numbers, restarted_ns) or None,
        None,
        "No position before the time-out: Wine was still mapping the COM ports after its "
        "restart.",
        deadline,
        within_bound,
        say=lambda text: None,  # nothing to tell: the restart was said
    )


def _runs_lock(wine, exclusive):
    return lambda: try_lock(os.path.join(wine.prefix, _RUNS_LOCK), exclusive)


_WAITING = (
    "Wine must restart with other settings (COM ports, graphics driver or display), "
    "which would end the other runs of Gondrel; waiting for them to end..."
)
_LATE = "No position before the time-out: Wine was busy with another run of Gondrel."


def _settled(wine, driver, display, com_number):
    """A shared hold on the prefix when it is ready for this run as it stands; else None."""
    hold = _runs_lock(wine, False)()
    if hold is None:
        return None
    if not os.path.isfile(os.path.join(wine.prefix, "system.reg")):
        hold.release()
        return None
    fresh = _start(wine)
    values, moved = _changes(wine, driver, display, com_number)
    if values or moved:
        hold.release()
        return None
    if fresh:
        _record_display(wine, display)
    return hold


def prepare(wine, driver, display, com_number=None, say=print, deadline=None, check=None):
    """`driver` is "x11" or "null"; `display` the X display for x11 (else ""); the COM
    port `com_number` is mapped beside COM1 to COM9. The run's hold on the prefix: keep it
    until the run ends, then release() it. A change that restarts Wine waits until it is
    made by another run or no other run is under way (wait_for tells what
    `deadline` and `check` do)."""
    hold = _settled(wine, driver, display, com_number)
    if hold is not None:
        return hold

    def take():
        own = _runs_lock(wine, True)()
        if own is not None:
            return own, True
        shared = _settled(wine, driver, display, com_number)
        return None if shared is None else (shared, False)

    hold, own = wait_for(take, _WAITING, _LATE, deadline, check, say)
    if own:
        try:
            _set_up(wine, driver, display, com_number, say, deadline)
        except BaseException:
            hold.release()
            raise
        hold.share()
    return hold


def _set_up(wine, driver, display, com_number, say, deadline=None):
    winelib.create_prefix(wine, say)
    fresh = _start(wine)
    values, moved = _changes(wine, driver, display, com_number)
    for (key, name), value in values.items():
        winelib.reg_set(wine, key, name, value)
    if values or moved:
        say("Restarting Wine with its new settings (COM ports, graphics driver or display)...")
        restarted_ns = time.time_ns()
        winelib.stop_server(wine)
        _start(wine)
        _wait_until_in_effect(wine, _mapped_ports(com_number), restarted_ns, deadline)
    if values or moved or fresh:
        _record_display(wine, display)


# ---- Locks that let runs share one prefix. A run holds a lock file of its COM port for as long
# as it runs, so that no other run links that port to its own receiver, and a shared lock on
# the prefix, so that no other run restarts Wine under its Gondrel (a restart takes the lock
# for itself alone). The locks are flock(2) locks: the system drops them when a run ends,
# however it ends, so a killed run never leaves a port taken.

_TICK = 0.05  # how often a wait tries the lock again and looks at the source


class Hold:
    """One lock file, locked."""

    def __init__(self, fd):
        self._fd = fd

    def release(self):
        if self._fd is not None:
            os.close(self._fd)  # closing the file drops its lock
            self._fd = None

    def share(self):
        """Turns a lock of one's own into a shared one."""
        fcntl.flock(self._fd, fcntl.LOCK_SH)


def try_lock(path, exclusive=True):
    """The lock of `path` (made when missing), or None when another run holds it."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    fd = os.open(path, os.O_RDWR | os.O_CREAT | os.O_CLOEXEC, 0o600)
    try:
        fcntl.flock(fd, (fcntl.LOCK_EX if exclusive else fcntl.LOCK_SH) | fcntl.LOCK_NB)
    except BlockingIOError:
        os.close(fd)
        return None
    return Hold(fd)


def wait_for(take, waiting, timed_out, deadline=None, check=None, say=print):
    """What `take()` gives once it gives something: it is tried again and again, `waiting`
    said once when the first try fails. At `deadline` (a monotonic time, None for none)
    LauncherError(`timed_out`, NO_FIX); `check()`, when given, is called between tries and
    raises when the source has gone away."""
    held = take()
    if held is not None:
        return held
    say(waiting)
    while True:
        if deadline is not None and time.monotonic() >= deadline:
            raise LauncherError(timed_out, NO_FIX)
        if check is not None:
            check()
        time.sleep(_TICK if deadline is None else max(0.0, min(_TICK, deadline - time.monotonic())))
        held = take()
        if held is not None:
            return held


def source_check(gone):
    """A check for wait_for from `gone` (None, or a source's went-away check, which tells
    the reason): LauncherError(reason, SOURCE) once there is one."""

    def check():
        reason = gone() if gone is not None else None
        if reason:
            raise LauncherError(reason, SOURCE)

    return check
