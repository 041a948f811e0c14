"""The sources beside Gondrel, and their checks before Wine starts.

The relay stands between a serial receiver and Gondrel. It opens the device itself, at the
rate the user chose (or the first of the usual rates at which good NMEA arrives), relays
every byte to a pseudo-terminal whose other end Wine's COM port opens, and watches the
stream (watches.NmeaWatch), so that it can say why Gondrel still waits, and notice when the
device goes away. The pseudo-terminal is reached through a link at a fixed path inside the
prefix, so the COM port's mapping stays the same from run to run (a changed mapping takes a
restart of Wine).

A recording is played as a receiver: socat makes a pair of linked pseudo-terminals, the
replay tool writes the recording into one end at the pace of a 4800-baud line (over and
over, so a recording whose fix comes late still gets there), and Wine's COM port reads the
other. Wine's end is the serial link of the run's COM port (prefix.serial_link), mapped
once, so the COM mapping stays and needs no restart of Wine.

For --device PATH --via-gpsd, a private gpsd reads the user's receiver: gpsd's own detection
of rates, talkers and binary protocols, and Gondrel on its GPS-driver path. It listens on a
free loopback port, runs in the foreground as our child, and touches no system service; it
ends with the run.

The checks of the three sources run before Wine starts, so that the usual faults get a
message that says what to do instead of Gondrel's own box about a COM port that did not
open."""
import errno
import glob
import grp
import os
import select
import shutil
import signal
import socket
import stat
import subprocess
import sys
import tempfile
import termios
import time
import tty
from dataclasses import dataclass

from . import watches
from .errors import GPSD, SOURCE, USAGE, WINE, LauncherError
from .options import DEFAULT_BAUD, USUAL_RATES, gpsd_for_driver, speed_constant
from .watches import Background

AUTO_RATES = USUAL_RATES
_TRY_SECONDS = 2.0  # how long one rate of --baud auto is given while bytes arrive
_TRY_SILENT_SECONDS = 3.0  # ... and while none do
_TICK = 0.05
_GONE_ERRORS = (errno.EIO, errno.ENXIO, errno.ENODEV, errno.EBADF)


def _configure(fd, baud):
    """Raw 8N1 at `baud`, no modem control lines, no flow control."""
    tty.setraw(fd)
    attributes = termios.tcgetattr(fd)
    attributes[2] = (attributes[2] | termios.CLOCAL | termios.CREAD) & ~termios.CRTSCTS
    attributes[0] &= ~(termios.IXON | termios.IXOFF)
    attributes[4] = attributes[5] = speed_constant(baud)
    termios.tcsetattr(fd, termios.TCSANOW, attributes)
    termios.tcflush(fd, termios.TCIFLUSH)  # nothing read at the old rate


def open_device(path, baud):
    """The device, open for reading, non-blocking, at `baud`; LauncherError when it cannot
    be used as a serial line."""
    try:
        fd = os.open(path, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
    except OSError as fault:
        raise LauncherError(f"Cannot open {path}: {fault.strerror}.", SOURCE) from None
    try:
        _configure(fd, baud)
    except termios.error:
        os.close(fd)
        raise LauncherError(
            f"{path} is not a serial line (its rate cannot be set).", SOURCE
        ) from None
    return fd


def _link(target, link):
    """Points `link` at `target`, replacing what was there in one step."""
    os.makedirs(os.path.dirname(link), exist_ok=True)
    temporary = f"{link}.{os.getpid()}"
    if os.path.lexists(temporary):
        os.remove(temporary)
    os.symlink(target, temporary)
    os.replace(temporary, link)


class Relay(Background):
    """Device to pseudo-terminal, on a thread of its own. `baud` is a number or "auto".
    `say` gets each text about the wait once; gone() tells whether the device went away.
    `try_seconds` and `try_silent_seconds`: how long --baud auto gives one rate while bytes
    arrive and while none do (a test of the search itself need not wait them out)."""

    def __init__(
        self,
        device,
        baud,
        link,
        say,
        clock=time.monotonic,
        verify=True,
        try_seconds=_TRY_SECONDS,
        try_silent_seconds=_TRY_SILENT_SECONDS,
    ):
        super().__init__()
        self.device, self.baud, self.link, self.say, self.clock = device, baud, link, say, clock
        self.verify = verify  # whether Gondrel takes only fixes marked valid
        self.try_seconds, self.try_silent_seconds = try_seconds, try_silent_seconds
        self.rate = DEFAULT_BAUD if baud == "auto" else baud
        self._fd = open_device(device, self.rate)
        self._main, self._side = os.openpty()  # the side stays open: it keeps its settings
        tty.setraw(self._side)
        os.set_blocking(self._main, False)
        _link(os.ttyname(self._side), link)

    def stop(self):
        super().stop()
        for fd in (self._fd, self._main, self._side):
            try:
                os.close(fd)
            except OSError:
                pass

    def _read(self):
        """What the device has now (b"" for nothing yet); None once it has gone."""
        try:
            ready = select.poll()
            ready.register(self._fd, select.POLLIN)
            events = ready.poll(_TICK * 1000)
            if not events:
                return b""
            data = os.read(self._fd, 4096)
        except OSError as fault:
            if fault.errno in (errno.EAGAIN, errno.EINTR):
                return b""
            if fault.errno in _GONE_ERRORS:
                return None
            raise
        return data or None  # end of file: the line hung up

    def _forward(self, data):
        try:
            os.write(self._main, data)
        except BlockingIOError:
            pass  # Gondrel is not reading yet: what it misses is old anyway
        try:
            os.read(self._main, 4096)  # Gondrel sends nothing that matters; keep it flowing
        except (BlockingIOError, OSError):
            pass

    def _tell(self, texts):
        for text in texts:
            self.say(text)

    def _run(self):
        watch = watches.NmeaWatch(
            self.device,
            self.clock(),
            self.rate,
            advise_rate=self.baud != "auto",
            verify=self.verify,
        )
        if self.baud == "auto" and not self._search(watch):
            return
        while not self._stopping.is_set():
            data = self._read()
            if data is None:
                self._went_away()
                return
            self._forward(data)
            self._tell(watch.feed(data, self.clock()))

    def _went_away(self):
        self._gone = watches.went_away(self.device)

    def _search(self, watch):
        """--baud auto: the usual rates in turn until good sentences arrive. True once
        found (the device is left at that rate), False when the device went away or the
        relay stops."""
        rounds = 0
        while not self._stopping.is_set():
            for rate in AUTO_RATES:
                found = self._try(rate, watch)
                if found is None:
                    return False
                if found:
                    self.rate = rate
                    self.say(f"{self.device} sends NMEA at {rate} baud.")
                    return True
            rounds += 1
            if rounds == 1:
                rates = ", ".join(str(rate) for rate in AUTO_RATES)
                self.say(
                    f"No NMEA from {self.device} at any of {rates} baud; still trying. "
                    "If you know the receiver's rate, give it with --baud N; "
                    f"--device {self.device} --via-gpsd reads it at any rate, in any "
                    "protocol gpsd knows."
                )
        return False

    def _try(self, rate, watch):
        """True when good sentences arrive at `rate`, False when not, None when the device
        went away."""
        try:
            _configure(self._fd, rate)
        except termios.error:
            self._went_away()
            return None
        before, started, heard = watch.sentences, self.clock(), False
        while not self._stopping.is_set():
            if self.clock() - started >= (self.try_seconds if heard else self.try_silent_seconds):
                return False
            data = self._read()
            if data is None:
                self._went_away()
                return None
            heard = heard or bool(data)
            self._forward(data)
            self._tell(watch.feed(data, self.clock()))
            if watch.sentences > before:
                return True
        return False


# ---- A recording played as a receiver.


@dataclass
class ReplayFeeder:
    socat: subprocess.Popen
    replay: subprocess.Popen | None
    folder: str


def _quiet(command):
    return subprocess.Popen(
        command,
        stdin=subprocess.DEVNULL,
        stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL,
        start_new_session=True,
    )


def start_replay(tool, recording, port):
    """Starts the pair, with Wine's end at `port`, and the replay; the feeder."""
    if shutil.which("socat") is None:
        raise LauncherError("--replay needs socat: install it (sudo apt install socat).", SOURCE)
    if not os.path.isfile(tool):
        raise LauncherError(
            f"The replay tool {tool} is missing: install Gondrel again " "(make install).", WINE
        )
    folder = os.path.dirname(port)
    os.makedirs(folder, exist_ok=True)
    feed = os.path.join(folder, "feed")
    for path in (port, feed):
        if os.path.lexists(path):
            os.remove(path)
    socat = _quiet(["socat", f"pty,link={port},raw,echo=0", f"pty,link={feed},raw,echo=0"])
    feeder = ReplayFeeder(socat, None, folder)
    deadline = time.monotonic() + 10
    while not (os.path.exists(port) and os.path.exists(feed)):
        if socat.poll() is not None or time.monotonic() > deadline:
            stop_replay(feeder)
            raise LauncherError(
                "socat could not make the pseudo-terminals for the " "replay.", SOURCE
            )
        time.sleep(0.02)
    feeder.replay = _quiet([sys.executable, tool, "--loop", feed, recording])
    return feeder


def stop_replay(feeder):
    for process in (feeder.replay, feeder.socat):
        if process is not None and process.poll() is None:
            process.terminate()
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()


# ---- A private gpsd on the user's receiver.

_START_SECONDS = 10


def _free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class PrivateGpsd:
    def __init__(self, device):
        if shutil.which("gpsd") is None:
            raise LauncherError(
                "--via-gpsd needs gpsd: install it (sudo apt install gpsd).", SOURCE
            )
        self.address = ("127.0.0.1", _free_port())
        self._log = tempfile.TemporaryFile()
        # -N: stay in the foreground, our child; -n: read the device before any client asks.
        self._process = subprocess.Popen(
            ["gpsd", "-N", "-n", "-S", str(self.address[1]), device],
            stdin=subprocess.DEVNULL,
            stdout=self._log,
            stderr=self._log,
            start_new_session=True,
        )
        deadline = time.monotonic() + _START_SECONDS
        while not self._accepting():
            if self._process.poll() is not None or time.monotonic() > deadline:
                details = self._details()
                self.stop()
                raise LauncherError(
                    f"gpsd could not start on {device}" + (f": {details}" if details else "."),
                    SOURCE,
                )
            time.sleep(0.05)

    def _accepting(self):
        try:
            socket.create_connection(self.address, timeout=1).close()
            return True
        except OSError:
            return False

    def _details(self):
        self._log.seek(0)
        lines = self._log.read().decode("utf-8", "replace").splitlines()
        return " ".join(line for line in lines if "DBUS" not in line).strip()

    def stop(self):
        if self._process.poll() is None:
            os.killpg(self._process.pid, signal.SIGTERM)
            try:
                self._process.wait(10)
            except subprocess.TimeoutExpired:
                os.killpg(self._process.pid, signal.SIGKILL)
                self._process.wait()
        self._log.close()


# ---- The checks of the sources before Wine starts.


def _group_name(gid):
    try:
        return grp.getgrgid(gid).gr_name
    except KeyError:
        return str(gid)


def check_device(path):
    """A serial device we can open for reading and writing; its full path."""
    try:
        info = os.stat(path)
    except FileNotFoundError:
        raise LauncherError(
            f"No such device: {path}. Is the receiver plugged in (or paired, for "
            "/dev/rfcomm0)? Serial receivers usually appear as /dev/ttyUSB0 or "
            "/dev/ttyACM0.",
            SOURCE,
        ) from None
    except OSError as fault:
        raise LauncherError(f"Cannot use {path}: {fault.strerror}.", SOURCE) from None
    if not stat.S_ISCHR(info.st_mode):
        raise LauncherError(
            f"{path} is not a serial device (use --replay for a " "recording).", SOURCE
        )
    if not os.access(path, os.R_OK | os.W_OK):
        group = _group_name(info.st_gid)
        raise LauncherError(
            f"No permission to open {path}: it belongs to the group '{group}'. Add "
            f"yourself to it (sudo usermod -aG {group} $USER) and log in again.",
            SOURCE,
        )
    return os.path.realpath(path)


def check_recording(path):
    """A readable recording; its full path."""
    if os.path.isdir(path):
        raise LauncherError(
            f"{path} is a folder, not a recording: give the file of NMEA "
            "sentences that --replay plays.",
            SOURCE,
        )
    if os.path.exists(path) and not os.path.isfile(path):
        raise LauncherError(
            f"{path} is not a file: a recording is a file of NMEA sentences "
            "(a receiver's device goes with --device).",
            SOURCE,
        )
    if not os.path.isfile(path):
        raise LauncherError(f"No such recording: {path}.", SOURCE)
    if not os.access(path, os.R_OK):
        raise LauncherError(f"No permission to read {path}.", SOURCE)
    return os.path.abspath(path)


# Where serial receivers appear: USB serial adapters, USB modems (CDC ACM), bound
# Bluetooth serial links, and udev's stable names of the first two.
RECEIVER_PATTERNS = ("/dev/ttyUSB*", "/dev/ttyACM*", "/dev/rfcomm*", "/dev/serial/by-id/*")


def receiver_devices():
    """The devices present that look like receivers, a stable name with what it points at."""
    found = []
    for pattern in RECEIVER_PATTERNS:
        for path in sorted(glob.glob(pattern)):
            target = os.path.realpath(path)
            found.append(f"{path} (= {target})" if os.path.islink(path) else path)
    return found


def _choices():
    devices = receiver_devices()
    seen = (
        f"Devices that look like receivers: {', '.join(devices)}."
        if devices
        else "No device that looks like a receiver is plugged in "
        f"({', '.join(RECEIVER_PATTERNS)})."
    )
    return (
        "Say where positions come from: --device PATH (a receiver), --gpsd "
        "[HOST[:PORT]] (a running gpsd) or --replay FILE (an NMEA recording). " + seen
    )


def check_gpsd(host, port, timeout=3.0, chosen=True):
    """Fails unless something accepts connections at gpsd's address. `chosen`: the user
    asked for gpsd (else it is only what runs without a source option)."""
    where = gpsd_for_driver(host, port)
    try:
        with socket.create_connection((host, port), timeout=timeout):
            return
    except UnicodeError:  # a name the resolver cannot even be asked about
        raise LauncherError(
            f"{host} is not a host name: each part between dots has 1 to 63 "
            "characters. Check the name in --gpsd (or GONDREL_GPSD).",
            USAGE,
        ) from None
    except socket.gaierror as fault:
        raise LauncherError(
            f"Cannot find the gpsd host {host}: {fault.strerror}. Check the name in --gpsd "
            "(or GONDREL_GPSD), or give an IP address.",
            GPSD,
        ) from None
    except OSError as fault:
        reason = fault.strerror or str(fault)
    if not chosen:
        raise LauncherError(
            f"No source given, and no gpsd at {where} ({reason}). " + _choices(), GPSD
        )
    hint = (
        "start it (sudo systemctl start gpsd.socket), or point --gpsd at "
        "the host and port where it runs"
    )
    raise LauncherError(f"gpsd is not running at {where} ({reason}): {hint}.", GPSD)
