"""A watch of the launcher's own on the gpsd that Gondrel reads (?WATCH, beside Gondrel's
connection), so that a run from gpsd says why it still waits, as one from a device does:
nothing answers at the address as gpsd would, gpsd has no receiver, the receiver sends
nothing gpsd can read, or it has no fix yet; and it notices when the receiver goes away.
GpsdState holds the logic, fed gpsd's reports and the time; GpsdWatch is the connection."""
import json
import os
import socket
import time

from . import gpsd_address, nmea_watch
from .background import Background

GREETING_SECONDS = 3.0  # no VERSION report for this long: "not gpsd"
NO_RECEIVER_SECONDS = 2.0  # no device for this long: "no receiver"
SILENCE_SECONDS = 5.0  # a device, nothing read from it for this long: "nothing arrives"
NO_FIX_SECONDS = 3.0  # reports from the receiver for this long, no fix in any: "no fix yet"
NO_SKY_SECONDS = 10.0  # ... said without the satellites in view when no SKY came by then
WATCH = b'?WATCH={"enable":true,"json":true};\n'
_TICK = 0.2
_LINE_ROOM = 1 << 16  # longer than any of gpsd's reports


def _has_fix(report):
    return (
        report.get("mode", 0) >= 2
        and isinstance(report.get("lat"), (int, float))
        and isinstance(report.get("lon"), (int, float))
    )


def _in_view(report):
    """The satellites in view of a SKY report, or None when it does not say."""
    if isinstance(report.get("nSat"), int):
        return report["nSat"]
    satellites = report.get("satellites")
    return len(satellites) if isinstance(satellites, list) else None


class GpsdState:
    """What gpsd's reports say about the wait. feed() each report, poll() now and then;
    both give the new texts to say. gone is the reason to end the run, once there is
    one. `device`: the receiver that gpsd was started on, when the launcher started it."""

    def __init__(self, where, now, device=None):
        self.where = where  # "127.0.0.1:2947", as the user gives it
        self.device = device
        self.gone = None
        self._started = now
        self._greeted = None
        self._devices = {}  # path -> time it was seen active
        self._had_device = False
        self._heard = None  # the first report from a receiver (TPV or SKY)
        self._fix = False
        self._in_view = None
        self._closed = False
        self._said = set()

    def feed(self, report, now):
        kind = report.get("class")
        if kind == "VERSION" and self._greeted is None:
            self._greeted = now
        elif kind == "DEVICES":
            for device in report.get("devices") or []:
                self._device(device, now)
        elif kind == "DEVICE":
            self._device(report, now)
        elif kind in ("TPV", "SKY"):
            if self._heard is None:
                self._heard = now
            if kind == "TPV" and _has_fix(report):
                self._fix = True
            if kind == "SKY" and _in_view(report) is not None:
                self._in_view = _in_view(report)
        return self.poll(now)

    def closed(self, now):
        """gpsd ended the connection."""
        self._closed = True
        return self.poll(now)

    def _device(self, device, now):
        path = device.get("path")
        if not isinstance(path, str):
            return
        if device.get("activated") in (0, None, ""):
            self._devices.pop(path, None)
            if self._had_device and not self._devices and self.gone is None:
                self.gone = nmea_watch.went_away(path)
            return
        self._devices.setdefault(path, now)
        self._had_device = True

    def device_missing(self):
        """The receiver that gpsd was started on has gone from the file system."""
        if self.gone is None:
            self.gone = nmea_watch.went_away(self.device)

    def poll(self, now):
        texts = []
        for name, due in (
            ("silent listener", self._silent_listener(now)),
            ("no receiver", self._no_receiver(now)),
            ("nothing read", self._nothing_read(now)),
            ("no fix", self._no_fix(now)),
            ("closed", self._closed),
        ):
            if due and name not in self._said and not self._fix and self.gone is None:
                self._said.add(name)
                texts.append(self._text(name))
        return texts

    def _silent_listener(self, now):
        return self._greeted is None and now - self._started >= GREETING_SECONDS

    def _no_receiver(self, now):
        return (
            self._greeted is not None
            and not self._devices
            and not self._had_device
            and now - self._greeted >= NO_RECEIVER_SECONDS
        )

    def _nothing_read(self, now):
        first = min(self._devices.values(), default=None)
        return first is not None and self._heard is None and now - first >= SILENCE_SECONDS

    def _no_fix(self, now):
        if self._heard is None:
            return False
        waited = now - self._heard
        return waited >= NO_FIX_SECONDS and (self._in_view is not None or waited >= NO_SKY_SECONDS)

    def _receivers(self):
        return " and ".join(sorted(self._devices)) or self.device

    def _text(self, name):
        if name == "silent listener":
            return (
                f"Nothing answers at {self.where} as gpsd would: something accepts the "
                f"connection, but has said nothing for {GREETING_SECONDS:.0f} seconds. "
                "Check the address in --gpsd (or GONDREL_GPSD)."
            )
        if name == "no receiver":
            return (
                f"gpsd at {self.where} has no receiver. Plug one in (gpsd adds USB "
                "receivers itself), or name it where gpsd is started (DEVICES in "
                "/etc/default/gpsd); or use --device PATH."
            )
        if name == "nothing read":
            return (
                f"gpsd has {self._receivers()}, but has read nothing from it for "
                f"{SILENCE_SECONDS:.0f} seconds: {nmea_watch.SWITCHED_ON}"
            )
        if name == "no fix":
            view = "" if self._in_view is None else f" ({self._in_view} satellites in view)"
            return (
                f"gpsd reads {self._receivers()}, but the receiver has no fix yet{view}. "
                f"{nmea_watch.FIRST_FIX}"
            )
        return f"gpsd at {self.where} ended the connection: has it been stopped?"


class GpsdWatch(Background):
    """The watch connection, on a thread of its own: says each text once through `say`;
    gone() is the reason to end the run (the receiver went away), or None."""

    def __init__(self, address, say, device=None, clock=time.monotonic):
        super().__init__()
        self.address, self.say, self.device, self.clock = address, say, device, clock
        self.state = GpsdState(gpsd_address.for_driver(*address), clock(), device)

    def gone(self):
        return self.state.gone

    def _tell(self, texts):
        for text in texts:
            self.say(text)

    def _run(self):
        try:
            connection = socket.create_connection(self.address, timeout=GREETING_SECONDS)
        except OSError:
            return  # the check before the run said what there is to say about the address
        with connection:
            connection.settimeout(_TICK)
            try:
                connection.sendall(WATCH)
            except OSError:
                pass
            self._follow(connection)

    def _follow(self, connection):
        pending = b""
        while not self._stopping.is_set():
            if self.device is not None and not os.path.exists(self.device):
                self.state.device_missing()
            try:
                data = connection.recv(4096)
            except socket.timeout:
                self._tell(self.state.poll(self.clock()))
                continue
            except OSError:
                data = b""
            if not data:
                self._tell(self.state.closed(self.clock()))
                return
            *lines, pending = (pending + data).split(b"\n")
            pending = pending[-_LINE_ROOM:]
            for line in lines:
                try:
                    report = json.loads(line)
                except ValueError:
                    continue
                if isinstance(report, dict):
                    self._tell(self.state.feed(report, self.clock()))
