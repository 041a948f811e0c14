"""What a receiver's byte stream says about the wait: nothing at all, bytes that are no NMEA
(a receiver at another baud rate), NMEA without a fix, a fix only in sentences of other
talkers than the "GP" one that Gondrel reads, or a fix that the receiver marks not valid
yet. Fed bytes and the time; says each of these once, when it has lasted long enough to be
sure."""
import re

SILENCE_SECONDS = 5.0  # no byte for this long: "nothing arrives"
GARBLED_SECONDS = 2.0  # bytes for this long, not one good sentence: "no NMEA"
GARBLED_BYTES = 200  # ... and at least this many of them
NO_FIX_SECONDS = 3.0  # good sentences for this long, no fix in any: "no fix yet"
OTHER_FIX_SECONDS = 2.0  # a fix of other talkers for this long, none of GP's: "GP only"
VOID_SECONDS = 2.0  # $GPGGA's fix for this long while $GPRMC says void: "not valid yet"
GONDREL_TALKER = "GP"
USUAL_RATES = (4800, 9600, 19200, 38400, 57600, 115200)  # receivers' rates, likeliest first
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


class Watch:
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
