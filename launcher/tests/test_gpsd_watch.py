"""The launcher's watch on gpsd, without Wine: its states from gpsd's reports on a made-up
clock, and from a real gpsd (no receiver; a private one on a pseudo-terminal that is
silent, has no fix, or goes away) and a listener that never speaks. What it says is what
the Linux guide shows."""
import os
import shutil
import socket
import subprocess
import tempfile
import unittest


from gondrel_launcher import relay, watches
from private_gpsd import free_port
from receiver_pty import Receiver
from wine_env import wait_until
import guide
from heard import Heard

WAIT_SECONDS = 30
GUIDE_ADDRESS, GUIDE_DEVICE = "127.0.0.1:2947", "/dev/ttyUSB0"
VERSION = {"class": "VERSION", "release": "3.22"}
DEVICE = {"class": "DEVICE", "path": "/dev/x", "activated": "2026-12-25T00:00:00.000Z"}


def devices(*found):
    return {"class": "DEVICES", "devices": list(found)}


def accepting(port):
    try:
        socket.create_connection(("127.0.0.1", port), timeout=1).close()
        return True
    except OSError:
        return False


class StateTests(unittest.TestCase):
    def said(self, reports, until):
        """(texts, gone) after `reports` ((time, report) pairs), polled until `until`."""
        state = watches.GpsdState("127.0.0.1:2947", 0.0)
        texts, pending = [], list(reports)
        for tick in range(int(until * 10) + 1):  # a poll every 0.1 s, the reports between
            while pending and pending[0][0] <= tick / 10:
                now, report = pending.pop(0)
                texts += state.feed(report, now)
            texts += state.poll(tick / 10)
        return texts, state.gone

    def test_each_state_once_and_a_fix_quiets_them(self):
        no_fix = [
            (0.0, VERSION),
            (0.0, devices(DEVICE)),
            (0.5, {"class": "TPV", "mode": 1}),
            (1.0, {"class": "SKY", "nSat": 9, "satellites": []}),
        ]
        fix = {"class": "TPV", "mode": 3, "lat": 48.1, "lon": 11.5}
        cases = [
            ("a listener that never speaks", [], 4, ["Nothing answers at 127.0.0.1:2947"]),
            ("no receiver", [(0.0, VERSION), (0.0, devices())], 4, ["has no receiver"]),
            (
                "a receiver gpsd reads nothing from",
                [(0.0, VERSION), (0.0, devices(DEVICE))],
                6,
                ["gpsd has /dev/x, but has read nothing from it for 5 seconds"],
            ),
            (
                "no fix, satellites in view",
                no_fix,
                5,
                ["gpsd reads /dev/x, but the receiver has no fix yet (9 satellites in view)"],
            ),
            (
                "no fix, no satellites reported: said later",
                [(0.0, VERSION), (0.0, devices(DEVICE)), (0.5, {"class": "TPV", "mode": 1})],
                11,
                ["gpsd reads /dev/x, but the receiver has no fix yet. It needs"],
            ),
            (
                "no fix, satellites reported late",
                no_fix[:3] + [(6.0, no_fix[3][1])],
                6.5,
                ["no fix yet (9 satellites in view)"],
            ),
            (
                "a 3D mode without a position is no fix",
                no_fix + [(1.5, {"class": "TPV", "mode": 3})],
                5,
                ["no fix yet"],
            ),
            ("a fix in time says nothing", no_fix[:3] + [(1.0, fix)], 8, []),
            ("a receiver found late", [(0.0, VERSION), (0.0, devices()), (1.0, DEVICE)], 4, []),
        ]
        for legend, reports, until, words in cases:
            with self.subTest(legend):
                texts, gone = self.said(reports, until)
                self.assertEqual(len(words), len(texts), texts)
                for word, text in zip(words, texts):
                    self.assertIn(word, text)
                self.assertIsNone(gone)

    def test_the_receiver_going_away_ends_the_run(self):
        gone_device = dict(DEVICE, activated=0)
        texts, gone = self.said([(0.0, VERSION), (0.0, devices(DEVICE)), (1.0, gone_device)], 2)
        self.assertEqual([], texts)
        self.assertIn("/dev/x went away", gone)
        # One of two receivers going away leaves gpsd one to read.
        other = dict(DEVICE, path="/dev/y")
        texts, gone = self.said(
            [(0.0, VERSION), (0.0, devices(DEVICE, other)), (1.0, gone_device)], 2
        )
        self.assertIsNone(gone)


class RealGpsdTests(unittest.TestCase):
    """A real gpsd: a private one on a pseudo-terminal, as --via-gpsd starts it, and one
    with no receiver at all."""

    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)
        self.said = Heard()

    def watch(self, address, device=None):
        running = watches.GpsdWatch(address, self.said.put, device).start()
        self.addCleanup(running.stop)
        return running

    def wait_for_words(self, *words):
        return self.said.wait_for(*words)

    def assertShownInTheGuide(self, text, address, device=None):
        pairs = [(address, GUIDE_ADDRESS)] + ([(device, GUIDE_DEVICE)] if device else [])
        self.assertTrue(guide.shows(text, pairs), f"the Linux guide does not show: {text}")

    def private_gpsd(self, *replay, recording=None):
        receiver = Receiver(self.folder)
        self.addCleanup(receiver.close)
        if replay or recording:
            receiver.replay(*replay, recording=recording)
        private = relay.PrivateGpsd(receiver.port)
        self.addCleanup(private.stop)
        return receiver, private.address

    def test_a_private_gpsd_s_receiver_silent_or_without_a_fix(self):
        for legend, replay, recording, words in [
            ("silent", [], None, ["but has read nothing from it"]),
            (
                "no fix",
                ["--no-fix"],
                "bu353s4.log",
                ["but the receiver has no fix yet", "satellites in view)"],
            ),
        ]:
            with self.subTest(legend):
                self.said = Heard()
                receiver, address = self.private_gpsd(*replay, recording=recording)
                self.watch(address, receiver.port)
                text = self.wait_for_words(*words)
                self.assertIn(receiver.port, text)
                self.assertShownInTheGuide(text, f"127.0.0.1:{address[1]}", receiver.port)

    def test_a_private_gpsd_s_receiver_unplugged_ends_the_run(self):
        receiver, address = self.private_gpsd("--no-fix", recording="bu353s4.log")
        running = self.watch(address, receiver.port)
        self.wait_for_words("no fix yet")
        receiver.unplug()
        wait_until(running.gone, WAIT_SECONDS, 0.05, "the watch to notice")
        self.assertIn(f"{receiver.port} went away", running.gone())
        self.assertShownInTheGuide(running.gone(), "-", receiver.port)

    def test_a_gpsd_without_receiver(self):
        port = free_port()
        control = os.path.join(self.folder, "control")
        gpsd = subprocess.Popen(
            ["gpsd", "-N", "-n", "-S", str(port), "-F", control],
            stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
            start_new_session=True,
        )
        self.addCleanup(gpsd.wait)
        self.addCleanup(gpsd.terminate)
        wait_until(
            lambda: gpsd.poll() is not None or accepting(port),
            WAIT_SECONDS,
            0.05,
            f"gpsd on port {port}",
        )
        self.assertIsNone(gpsd.poll(), "gpsd ended")
        self.watch(("127.0.0.1", port))
        text = self.wait_for_words("has no receiver")
        self.assertShownInTheGuide(text, f"127.0.0.1:{port}")

    def test_a_listener_that_never_speaks(self):
        with socket.socket() as listener:
            listener.bind(("127.0.0.1", 0))
            listener.listen()
            port = listener.getsockname()[1]
            self.watch(("127.0.0.1", port))
            text = self.wait_for_words("Nothing answers at", "as gpsd would")
        self.assertShownInTheGuide(text, f"127.0.0.1:{port}")


if __name__ == "__main__":
    unittest.main()
