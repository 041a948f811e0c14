"""The launcher's watches beside Gondrel, which say why Gondrel still waits and notice when
the source goes away: what a receiver's byte stream says (nothing at all, bytes that are no
NMEA, NMEA without a fix, a fix only in other talkers' sentences, a fix marked not valid
yet), what gpsd's reports say, and what a whole recording holds. The logic (NmeaWatch,
GpsdState, RecordingSurvey) is fed data and the time; the threads (the relay, GpsdWatch,
RecordingCheck) feed it."""
import json
import os
import re
import socket
import threading
import time

from .options import USUAL_RATES, gpsd_for_driver

# ---- The shape of a watch: a daemon thread that runs until stop(), and gone(), the reason to
# end the run once there is one, which the session asks now and then.

_JOIN_SECONDS = 5


class Background:
    def __init__(self):
        self._gone = None
        self._stopping = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)

    def _run(self):
        raise NotImplementedError

    def start(self):
        self._thread.start()
        return self

    def gone(self):
        """Why the run must end, or None."""
        return self._gone

    def stop(self):
        self._stopping.set()
        if self._thread.is_alive():
            self._thread.join(_JOIN_SECONDS)


# ---- A receiver's byte stream. Fed bytes and the time, NmeaWatch says each of its states once,
# when it has lasted long enough to be sure.

SILENCE_SECONDS = 5.0  # no byte for this long: "nothing arrives"
GARBLED_SECONDS = 2.0  # bytes for this long, not one good sentence: "no NMEA"
GARBLED_BYTES = 200  # ... and at least this many of them
NO_FIX_SECONDS = 3.0  # good sentences for this long, no fix in any: "no fix yet"
OTHER_FIX_SECONDS = 2.0  # a fix of other talkers for this long, none of GP's: "GP only"
VOID_SECONDS = 2.0  # $GPGGA's fix for this long while $GPRMC says void: "not valid yet"
GONDREL_TALKER = "GP"
# The advice of the waits that every source shares.
SWITCHED_ON = "is the receiver switched on and connected (a Bluetooth one paired and in range)?"
FIRST_FIX = "It needs a clear view of the sky; a first fix can take a few minutes."
_LINE_ROOM = 120  # longer than any NMEA sentence (82 characters)
_SENTENCE = re.compile(rb"\$([A-Z]{2})([A-Z]{3}),([ -~]*)\*([0-9A-Fa-f]{2})")


def checksum_ok(body, digits):
    value = 0
    for byte in body:
        value ^= byte
    return value == int(digits, 16)


def sentences(line):
    """(talker, type, fields) of every sentence with a good checksum in a line of bytes."""
    for match in _SENTENCE.finditer(line):
        talker, kind, data, digits = match.groups()
        if checksum_ok(match.group(0)[1:-3], digits):
            yield talker.decode(), kind.decode(), data.decode("ascii").split(",")


def has_fix(kind, fields):
    if kind == "RMC":
        return len(fields) > 1 and fields[1] == "A"
    if kind == "GGA":
        return len(fields) > 5 and fields[5] not in ("", "0")
    return False


def went_away(device):
    """Why a run ends when its receiver has gone."""
    return (
        f"{device} went away (unplugged, or its Bluetooth link was lost); Gondrel was " "stopped."
    )


def rate_advice(tried):
    """Which rates to try after bytes that are no NMEA at `tried` baud: the two usual ones
    that were not tried, and --baud auto."""
    common = [rate for rate in USUAL_RATES[:2] if rate != tried][:2]
    many = " or ".join(str(rate) for rate in common)
    tries = " or ".join(f"--baud {rate}" for rate in common)
    return f"(many send at {many}). Try {tries}, or --baud auto."


def rmc_status(kind, fields):
    """ "A" (valid) or "V" (void) of an RMC sentence; None for any other sentence."""
    return fields[1] if kind == "RMC" and len(fields) > 1 and fields[1] in ("A", "V") else None


def _degrees_given(text):
    try:
        return float(text) != 0.0
    except ValueError:
        return False


class GondrelRecord:
    """What Gondrel keeps of a stream: the latest $GPGGA position and the latest $GPRMC
    status. It takes the position once there is one and, when it verifies, the status is
    "A"."""

    def __init__(self, verify):
        self.verify = verify
        self.position = False  # a $GPGGA position other than 0, 0
        self.status = None

    def feed(self, talker, kind, fields):
        if talker != GONDREL_TALKER:
            return
        if kind == "GGA" and len(fields) > 3:
            self.position = _degrees_given(fields[1]) or _degrees_given(fields[3])
        self.status = rmc_status(kind, fields) or self.status

    def takes(self):
        return self.position and (self.status == "A" or not self.verify)


class Framer:
    """Bytes to lines, and lines to good sentences."""

    def __init__(self):
        self._line = b""

    def feed(self, data):
        """The good sentences completed by `data`."""
        found = []
        *complete, self._line = (self._line + data).split(b"\n")
        for line in complete:
            found.extend(sentences(line))
        self._line = self._line[-_LINE_ROOM:]
        return found


class NmeaWatch:
    """The state of one receiver's stream. feed() what arrives, poll() now and then; both
    give the new texts to say (plain sentences, without the program's name)."""

    def __init__(self, device, now, rate, advise_rate=True, verify=True):
        self.device = device
        self.rate = rate  # the line's rate in baud, for the advice on garbled bytes
        self.advise_rate = advise_rate  # False while the rate is being searched for
        self.verify = verify  # Gondrel takes only fixes that $GPRMC marks valid
        self._framer = Framer()
        self._started = now
        self._last_byte = None
        self._first_byte = None
        self._bytes = 0
        self._first_sentence = None
        self.sentences = 0  # good sentences so far
        self._gp_fix = False
        self._gp_status = None  # $GPRMC's latest: "A" valid, "V" void
        self._void_since = None  # $GPGGA's fix while $GPRMC says void, since then
        self._other_fix = {}  # sentence name -> time of its first fix
        self._in_view = {}  # talker -> satellites in view (GSV)
        self._said = set()

    def feed(self, data, now):
        if not data:
            return self.poll(now)
        self._last_byte = now
        if self._first_byte is None:
            self._first_byte = now
        self._bytes += len(data)
        for talker, kind, fields in self._framer.feed(data):
            self.sentences += 1
            if self._first_sentence is None:
                self._first_sentence = now
            if kind == "GSV" and len(fields) > 2 and fields[2].isdigit():
                self._in_view[talker] = int(fields[2])
            if has_fix(kind, fields):
                if talker == GONDREL_TALKER:
                    self._gp_fix = True
                else:
                    self._other_fix.setdefault(f"${talker}{kind}", now)
            if talker == GONDREL_TALKER:
                self._follow_validity(kind, fields, now)
        return self.poll(now)

    def _follow_validity(self, kind, fields, now):
        self._gp_status = rmc_status(kind, fields) or self._gp_status
        if self._gp_status == "A":
            self._void_since = None
        elif kind == "GGA" and has_fix(kind, fields) and self._gp_status == "V":
            if self._void_since is None:
                self._void_since = now

    def poll(self, now):
        texts = []
        for name, due in (
            ("silence", self._silent(now)),
            ("garbled", self._garbled(now)),
            ("no fix", self._no_fix(now)),
            ("other", self._other(now)),
            ("void", self._void(now)),
        ):
            if due and name not in self._said:
                self._said.add(name)
                texts.append(self._text(name))
        return texts

    def _silent(self, now):
        return now - (self._last_byte or self._started) >= SILENCE_SECONDS

    def _garbled(self, now):
        return (
            self.advise_rate
            and self._first_sentence is None
            and self._first_byte is not None
            and now - self._first_byte >= GARBLED_SECONDS
            and self._bytes >= GARBLED_BYTES
        )

    def _no_fix(self, now):
        return (
            self._first_sentence is not None
            and not self._gp_fix
            and not self._other_fix
            and now - self._first_sentence >= NO_FIX_SECONDS
        )

    def _other(self, now):
        first = min(self._other_fix.values(), default=None)
        return not self._gp_fix and first is not None and now - first >= OTHER_FIX_SECONDS

    def _void(self, now):
        return (
            self.verify and self._void_since is not None and now - self._void_since >= VOID_SECONDS
        )

    def _text(self, name):
        if name == "silence":
            return (
                f"Nothing has arrived from {self.device} for "
                f"{SILENCE_SECONDS:.0f} seconds: {SWITCHED_ON}"
            )
        if name == "garbled":
            return (
                f"Bytes arrive from {self.device} at {self.rate} baud, but no NMEA "
                "sentences: the receiver probably sends at another rate "
                f"{rate_advice(self.rate)}"
            )
        if name == "void":
            return (
                f"The receiver at {self.device} has a fix, but marks it not valid yet "
                "($GPRMC says V); Gondrel waits for a valid one. --no-verify takes it "
                "all the same."
            )
        if name == "no fix":
            seen = sum(self._in_view.values())
            view = f" ({seen} satellites in view)" if self._in_view else ""
            return (
                f"NMEA arrives from {self.device}, but the receiver has no fix "
                f"yet{view}. {FIRST_FIX}"
            )
        names = " and ".join(sorted(self._other_fix))
        return (
            f"The receiver at {self.device} has a fix, but sends it only as {names}; "
            "Gondrel reads $GP sentences only. Use --device "
            f"{self.device} --via-gpsd, or --gpsd with a gpsd that reads the receiver."
        )


# ---- A watch of the launcher's own on the gpsd that Gondrel reads (?WATCH, beside Gondrel's
# connection), so that a run from gpsd says why it still waits, as one from a device does:
# nothing answers at the address as gpsd would, gpsd has no receiver, the receiver sends
# nothing gpsd can read, or it has no fix yet; and it notices when the receiver goes away.
# GpsdState holds the logic, fed gpsd's reports and the time; GpsdWatch is the connection.

GREETING_SECONDS = 3.0  # no VERSION report for this long: "not gpsd"
NO_RECEIVER_SECONDS = 2.0  # no device for this long: "no receiver"
GPSD_SILENCE_SECONDS = 5.0  # a device, nothing read from it for this long: "nothing arrives"
GPSD_NO_FIX_SECONDS = 3.0  # reports from the receiver for this long, no fix in any: "no fix yet"
NO_SKY_SECONDS = 10.0  # ... said without the satellites in view when no SKY came by then
WATCH_REQUEST = b'?WATCH={"enable":true,"json":true};\n'
_GPSD_TICK = 0.2
_REPORT_ROOM = 1 << 16  # longer than any of gpsd's reports


def _report_has_fix(report):
    return (
        report.get("mode", 0) >= 2
        and isinstance(report.get("lat"), (int, float))
        and isinstance(report.get("lon"), (int, float))
    )


def _report_in_view(report):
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
            if kind == "TPV" and _report_has_fix(report):
                self._fix = True
            if kind == "SKY" and _report_in_view(report) is not None:
                self._in_view = _report_in_view(report)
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
                self.gone = went_away(path)
            return
        self._devices.setdefault(path, now)
        self._had_device = True

    def device_missing(self):
        """The receiver that gpsd was started on has gone from the file system."""
        if self.gone is None:
            self.gone = went_away(self.device)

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
        return first is not None and self._heard is None and now - first >= GPSD_SILENCE_SECONDS

    def _no_fix(self, now):
        if self._heard is None:
            return False
        waited = now - self._heard
        return waited >= GPSD_NO_FIX_SECONDS and (
            self._in_view is not None or waited >= NO_SKY_SECONDS
        )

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
                f"{GPSD_SILENCE_SECONDS:.0f} seconds: {SWITCHED_ON}"
            )
        if name == "no fix":
            view = "" if self._in_view is None else f" ({self._in_view} satellites in view)"
            return (
                f"gpsd reads {self._receivers()}, but the receiver has no fix yet{view}. "
                f"{FIRST_FIX}"
            )
        return f"gpsd at {self.where} ended the connection: has it been stopped?"


class GpsdWatch(Background):
    """The watch connection, on a thread of its own: says each text once through `say`;
    gone() is the reason to end the run (the receiver went away), or None."""

    def __init__(self, address, say, device=None, clock=time.monotonic):
        super().__init__()
        self.address, self.say, self.device, self.clock = address, say, device, clock
        self.state = GpsdState(gpsd_for_driver(*address), clock(), device)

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
            connection.settimeout(_GPSD_TICK)
            try:
                connection.sendall(WATCH_REQUEST)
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
            pending = pending[-_REPORT_ROOM:]
            for line in lines:
                try:
                    report = json.loads(line)
                except ValueError:
                    continue
                if isinstance(report, dict):
                    self._tell(self.state.feed(report, self.clock()))


# ---- What a recording holds, found in one pass over it beside the replay: a recording from
# which Gondrel can never take a position (no NMEA at all, fixes only in other talkers'
# sentences, fixes that are all marked void, or no fix anywhere) ends the run with the reason,
# instead of a replay that waits in silence, over and over, until the time-out.

_CHUNK = 1 << 16

NO_NMEA, OTHER_TALKERS, ALL_VOID, NO_FIX = "no NMEA", "other talkers", "all void", "no fix"


class RecordingSurvey:
    """Fed the recording's bytes; tells whether Gondrel takes a position somewhere in it and,
    once all of it was fed, why not."""

    def __init__(self, verify):
        self._framer = Framer()
        self._record = GondrelRecord(verify)
        self._unverified = GondrelRecord(verify=False)
        self.sentences = 0
        self.taken = False
        self._void = False  # positions that Gondrel, verifying, does not take
        self.other_fixes = set()  # "$GNGGA" and the like, with a fix

    def feed(self, data):
        for talker, kind, fields in self._framer.feed(data):
            self.sentences += 1
            self._record.feed(talker, kind, fields)
            self._unverified.feed(talker, kind, fields)
            if talker != GONDREL_TALKER and has_fix(kind, fields):
                self.other_fixes.add(f"${talker}{kind}")
            self.taken = self.taken or self._record.takes()
            self._void = self._void or self._unverified.takes()

    def verdict(self):
        """None when Gondrel takes a position, else which of the four it is."""
        if self.taken:
            return None
        if self.sentences == 0:
            return NO_NMEA
        if self._void:
            return ALL_VOID
        return OTHER_TALKERS if self.other_fixes else NO_FIX


def verdict_text(path, survey):
    """The reason for a recording's verdict, as the run ends with it."""
    verdict = survey.verdict()
    advice = ""
    if verdict == NO_NMEA:
        what = "holds no NMEA sentences (none with a good checksum)"
    elif verdict == OTHER_TALKERS:
        names = " and ".join(sorted(survey.other_fixes))
        what = f"has fixes only as {names}, and Gondrel reads $GP sentences only"
        advice = (
            f" gpsd reads every talker: gpsfake -P 2948 {path}, then gondrel --gpsd "
            "127.0.0.1:2948."
        )
    elif verdict == ALL_VOID:
        what = (
            "has fixes, but $GPRMC marks every one not valid (V), and Gondrel takes "
            "only valid ones"
        )
        advice = " --no-verify takes them all the same."
    else:
        what = "has NMEA sentences, but no fix in the whole recording"
    return f"The recording {path} {what}: it gives no position; Gondrel was stopped.{advice}"


class RecordingCheck(Background):
    """The pass over `path` on a thread of its own; gone() is the reason to end the run,
    or None while the pass goes on or when the recording gives a position."""

    def __init__(self, path, verify):
        super().__init__()
        self.path = path
        self._survey = RecordingSurvey(verify)

    def finished(self):
        """Whether the pass has ended: a position found, a reason, or a read error."""
        return not self._thread.is_alive()

    def _run(self):
        try:
            with open(self.path, "rb") as recording:
                while not self._stopping.is_set() and not self._survey.taken:
                    data = recording.read(_CHUNK)
                    self._survey.feed(data or b"\n")  # the last line may have no end
                    if not data:
                        if not self._survey.taken:
                            self._gone = verdict_text(self.path, self._survey)
                        return
        except OSError:
            return  # the replay reads it too, and says nothing either: the time-out ends it
