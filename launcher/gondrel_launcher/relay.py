"""The launcher between a serial receiver and Gondrel. It opens the device itself, at the
rate the user chose (or the first of the usual rates at which good NMEA arrives), relays
every byte to a pseudo-terminal whose other end Wine's COM port opens, and watches the
stream (nmea_watch), so that it can say why Gondrel still waits, and notice when the device
goes away.

The pseudo-terminal is reached through a link at a fixed path inside the prefix, so the COM
port's mapping stays the same from run to run (a changed mapping takes a restart of Wine)."""
import errno
import os
import select
import termios
import time
import tty

from . import nmea_watch
from .background import Background
from .errors import SOURCE, LauncherError

DEFAULT_BAUD = 4800  # what Gondrel's serial path expects
AUTO_RATES = nmea_watch.USUAL_RATES
_TRY_SECONDS = 2.0  # how long one rate of --baud auto is given while bytes arrive
_TRY_SILENT_SECONDS = 3.0  # ... and while none do
_TICK = 0.05
_GONE_ERRORS = (errno.EIO, errno.ENXIO, errno.ENODEV, errno.EBADF)


def speed_constant(baud):
    """termios' constant for a rate in baud; None for a rate the serial driver lacks."""
    return getattr(termios, f"B{baud}", None) if baud > 0 else None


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
        watch = nmea_watch.Watch(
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
        self._gone = nmea_watch.went_away(self.device)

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
