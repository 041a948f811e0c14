"""What a recording holds, found in one pass over it beside the replay: a recording from
which Gondrel can never take a position (no NMEA at all, fixes only in other talkers'
sentences, fixes that are all marked void, or no fix anywhere) ends the run with the reason,
instead of a replay that waits in silence, over and over, until the time-out."""
from . import nmea_watch
from .background import Background

_CHUNK = 1 << 16

NO_NMEA, OTHER_TALKERS, ALL_VOID, NO_FIX = "no NMEA", "other talkers", "all void", "no fix"


class Survey:
    """Fed the recording's bytes; tells whether Gondrel takes a position somewhere in it and,
    once all of it was fed, why not."""

    def __init__(self, verify):
        self._framer = nmea_watch.Framer()
        self._record = nmea_watch.GondrelRecord(verify)
        self._unverified = nmea_watch.GondrelRecord(verify=False)
        self.sentences = 0
        self.taken = False
        self._void = False  # positions that Gondrel, verifying, does not take
        self.other_fixes = set()  # "$GNGGA" and the like, with a fix

    def feed(self, data):
        for talker, kind, fields in self._framer.feed(data):
            self.sentences += 1
            self._record.feed(talker, kind, fields)
            self._unverified.feed(talker, kind, fields)
            if talker != nmea_watch.GONDREL_TALKER and nmea_watch.has_fix(kind, fields):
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


def text(path, survey):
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


class Check(Background):
    """The pass over `path` on a thread of its own; gone() is the reason to end the run,
    or None while the pass goes on or when the recording gives a position."""

    def __init__(self, path, verify):
        super().__init__()
        self.path = path
        self._survey = Survey(verify)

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
                            self._gone = text(self.path, self._survey)
                        return
        except OSError:
            return  # the replay reads it too, and says nothing either: the time-out ends it
