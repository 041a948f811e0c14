"""The relay between a receiver and Gondrel's pseudo-terminal, without Wine: a socat pair of
pseudo-terminals stands in for the receiver, fed by the replay tool; the relay opens the
receiver's end and relays to a pseudo-terminal of its own, as Wine's COM port would read it.
Each case waits for what the relay says, or for the bytes it relays; what it says is what
the Linux guide shows."""
import os
import select
import shutil
import tempfile
import time
import unittest


from gondrel_launcher import relay, watches
from gondrel_launcher.errors import SOURCE, LauncherError
from receiver_pty import Receiver
import guide
from heard import Heard

WAIT_SECONDS = 30
# The rate search's own cases check which rate it settles on and what it says after a round,
# not how long a rate is tried: half a second a rate instead of two or three.
QUICK_TRIES = dict(try_seconds=0.5, try_silent_seconds=0.5)


class RelayTests(unittest.TestCase):
    def setUp(self):
        self.plug_in()

    def plug_in(self):
        """A fresh receiver, relay link and record of what was said."""
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        self.receiver = Receiver(folder)
        self.addCleanup(self.receiver.close)
        self.link = os.path.join(folder, "serial", "port")
        self.said = Heard()

    def start(self, baud=relay.DEFAULT_BAUD, **thresholds):
        running = relay.Relay(
            self.receiver.port, baud, self.link, self.said.put, **thresholds
        ).start()
        self.addCleanup(running.stop)
        return running

    def wait_for_words(self, *words):
        return self.said.wait_for(*words)

    def relayed(self, wanted):
        """Reads Gondrel's end until `wanted` (bytes) has come through."""
        fd = os.open(self.link, os.O_RDONLY | os.O_NOCTTY)
        self.addCleanup(os.close, fd)
        seen, deadline = b"", time.monotonic() + WAIT_SECONDS
        while wanted not in seen and time.monotonic() < deadline:
            if select.select([fd], [], [], 0.5)[0]:
                seen += os.read(fd, 4096)
        return seen

    def assertShownInTheGuide(self, text):
        """The Linux guide shows `text` as the launcher prints it, for /dev/ttyUSB0."""
        self.assertTrue(
            guide.shows(text, [(self.receiver.port, "/dev/ttyUSB0")]),
            f"the Linux guide does not show: {text}",
        )

    def test_each_waiting_state_is_said_once_and_plainly(self):
        gate_4800 = ["--gate", "{port}:4800", "--baud", "4800"]  # noise at other rates
        cases = [
            ("silence", None, [], 4800, ["Nothing has arrived from", "for 5 seconds"]),
            (
                "noise",
                None,
                ["--noise"],
                4800,
                ["Bytes arrive from", "at 4800 baud, but no NMEA", "--baud 9600", "--baud auto"],
            ),
            (
                "9600 on a 4800 receiver: the rates not tried",
                "bu353s4.log",
                gate_4800,
                9600,
                ["at 9600 baud, but no NMEA", "Try --baud 4800, or --baud auto."],
            ),
            (
                "no fix",
                "bu353s4.log",
                ["--no-fix"],
                4800,
                ["but the receiver has no fix yet", "satellites in view)"],
            ),
            (
                "other talkers",
                "bu353s4.log",
                ["--talker", "GN"],
                4800,
                [
                    "has a fix, but sends it only as $GNGGA and $GNRMC",
                    "$GP sentences only",
                    "--via-gpsd",
                ],
            ),
            (
                "a fix that $GPRMC marks void",
                "bu353s4.log",
                ["--void"],
                4800,
                ["has a fix, but marks it not valid yet", "--no-verify takes it"],
            ),
        ]
        for legend, recording, options, baud, words in cases:
            with self.subTest(legend):
                self.plug_in()
                if recording or options:
                    self.receiver.replay(
                        *[option.format(port=self.receiver.port) for option in options],
                        recording=recording,
                    )
                self.start(baud)
                text = self.wait_for_words(*words)
                self.assertIn(self.receiver.port, text)
                self.assertShownInTheGuide(text)
                if baud != 4800:
                    self.assertNotIn(f"--baud {baud}", text)

    def test_a_recording_is_relayed_unchanged_and_nothing_is_said(self):
        self.receiver.replay(recording="bu353s4.log")
        running = self.start()
        seen = self.relayed(b"$GPRMC")
        self.assertIn(b"$GPRMC", seen)
        self.assertTrue(self.said.empty(), list(self.said.queue))
        self.assertIsNone(running.gone())

    def test_a_receiver_that_goes_away_is_noticed(self):
        self.receiver.replay(recording="bu353s4.log")
        running = self.start()
        self.relayed(b"$GP")
        self.receiver.unplug()
        deadline = time.monotonic() + WAIT_SECONDS
        while running.gone() is None and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertIn(f"{self.receiver.port} went away", running.gone() or "")
        self.assertShownInTheGuide(running.gone())

    def test_auto_finds_the_rate_at_which_nmea_arrives(self):
        # The feeder sends the recording only while the relay has set the line to 9600 baud.
        self.receiver.replay(
            "--gate", f"{self.receiver.port}:9600", "--baud", "9600", recording="bu353s4.log"
        )
        running = self.start("auto", **QUICK_TRIES)
        self.wait_for_words(f"{self.receiver.port} sends NMEA at 9600 baud.")
        self.assertEqual(9600, running.rate)
        self.assertIn(b"$GPRMC", self.relayed(b"$GPRMC"))

    def test_auto_advises_a_known_rate_or_gpsd_after_a_round_without_nmea(self):
        # 230400 baud is none of the rates tried: noise at every one of them.
        self.receiver.replay(
            "--gate", f"{self.receiver.port}:230400", "--baud", "230400", recording="bu353s4.log"
        )
        self.start("auto", **QUICK_TRIES)
        text = self.wait_for_words("still trying")
        for words in (
            "4800, 9600, 19200, 38400, 57600, 115200 baud",
            "give it with --baud N",
            f"--device {self.receiver.port} --via-gpsd",
        ):
            self.assertIn(words, text)
        self.assertShownInTheGuide(text)

    def test_a_device_that_is_no_serial_line_is_refused(self):
        with self.assertRaises(LauncherError) as raised:
            relay.Relay("/dev/null", 4800, self.link, self.said.put)
        self.assertEqual(SOURCE, raised.exception.exit_code)
        self.assertIn("not a serial line", str(raised.exception))


class WatchTests(unittest.TestCase):
    """The stream's states on a made-up clock, where the thresholds matter."""

    def feed_all(self, watch, lines, start=0.0, step=0.5):
        said = []
        for index, line in enumerate(lines):
            said += watch.feed(line, start + index * step)
        return said

    def test_good_checksums_only_and_the_fix_of_gondrel_s_talker_quiets_it(self):
        bad = b"$GPRMC,1,A,4807.038,N,01131.000,E*00\r\n"
        good_gp = (
            b"$GPRMC,1,A,4807.038,N,01131.000,E*"
            + b"%02X" % self.xor(b"GPRMC,1,A,4807.038,N,01131.000,E")
            + b"\r\n"
        )
        watch = watches.NmeaWatch("/dev/x", 0.0, 4800)
        said = self.feed_all(watch, [bad] * 12)  # 6 s of sentences that fail their sums
        self.assertEqual(1, len(said))
        self.assertIn("no NMEA", said[0])
        watch = watches.NmeaWatch("/dev/x", 0.0, 4800)
        self.assertEqual([], self.feed_all(watch, [good_gp] * 12))

    def test_a_fix_marked_void_is_explained_only_while_gondrel_verifies(self):
        def sentence(body):
            return b"$" + body + b"*%02X\r\n" % self.xor(body)

        gga = sentence(b"GPGGA,1,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,")
        void, valid = (
            sentence(b"GPRMC,1,%s,4807.038,N,01131.000,E" % status) for status in (b"V", b"A")
        )
        for verify, lines, said in [
            (True, [void, gga] * 6, ["not valid yet"]),
            (False, [void, gga] * 6, []),  # Gondrel takes it: nothing to explain
            (True, [void, gga, valid, gga] * 3, []),  # valid within the grace time
            (True, [gga, void] * 6, ["not valid yet"]),  # GGA before RMC in each second
        ]:
            with self.subTest(verify=verify, lines=len(lines)):
                watch = watches.NmeaWatch("/dev/x", 0.0, 4800, verify=verify)
                texts = self.feed_all(watch, lines)
                self.assertEqual(len(said), len(texts), texts)
                for words, text in zip(said, texts):
                    self.assertIn(words, text)

    @staticmethod
    def xor(body):
        value = 0
        for byte in body:
            value ^= byte
        return value


if __name__ == "__main__":
    unittest.main()
