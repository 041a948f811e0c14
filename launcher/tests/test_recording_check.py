"""The pass over a recording beside the replay, without Wine: which recordings give
Gondrel no position, and why; and the recordings that are no file at all. What the
launcher says is what the Linux guide shows."""
import importlib.util
import os
import random
import shutil
import tempfile
import unittest

from gondrel_launcher import relay, watches
from gondrel_launcher.errors import SOURCE, LauncherError
from wine_env import wait_until
import guide
from guide import REPO

GUIDE_PATH = "/home/you/drive.log"
SAMPLE = os.path.join(REPO, "samples", "nmea", "bu353s4.log")


def _replay_tool():
    spec = importlib.util.spec_from_file_location(
        "nmea_replay", os.path.join(REPO, "tools", "nmea_replay.py")
    )
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


REPLAY = _replay_tool()  # its rewrites of a recording: void, no fix, another talker


def sample_lines(void=False, no_fix=False, talker=None):
    with open(SAMPLE, "rb") as recording:
        lines = recording.read().splitlines(keepends=True)
    lines = [REPLAY.rewrite_sentence(line, void, no_fix) for line in lines]
    return b"".join(REPLAY.retalk(line, talker) if talker else line for line in lines)


class RecordingTests(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)

    def recording(self, data):
        path = os.path.join(self.folder, f"recording-{len(os.listdir(self.folder))}.log")
        with open(path, "wb") as file:
            file.write(data)
        return path

    def test_what_a_recording_holds(self):
        lines = sample_lines().split(b"\n")
        rmc = next(line for line in lines if line.startswith(b"$GPRMC") and b",A," in line)
        gga = next(line for line in lines if line.startswith(b"$GPGGA"))
        late_fix = sample_lines(no_fix=True) * 400 + sample_lines()  # fix after ~1 MB
        # (legend, the recording, verify, the words of the reason; none: it gives a fix)
        cases = [
            ("empty", b"", True, ["holds no NMEA sentences"]),
            ("random bytes", random.Random(7).randbytes(5000), True, ["holds no NMEA sentences"]),
            (
                "only $GN sentences",
                sample_lines(talker=b"GN"),
                True,
                ["fixes only as $GNGGA and $GNRMC", "gpsfake -P 2948"],
            ),
            (
                "every fix void",
                sample_lines(void=True),
                True,
                ["marks every one not valid (V)", "--no-verify takes them"],
            ),
            ("every fix void, not verified", sample_lines(void=True), False, []),
            ("no fix at all", sample_lines(no_fix=True), True, ["no fix in the whole recording"]),
            ("a real recording", sample_lines(), True, []),
            ("a fix late in a long recording", late_fix, True, []),
            ("the fix on a last line without its end", rmc + b"\n" + gga.rstrip(), True, []),
            ("the same without that line", rmc + b"\n", True, ["no fix in the whole recording"]),
        ]
        for legend, data, verify, words in cases:
            with self.subTest(legend):
                path = self.recording(data)
                check = watches.RecordingCheck(path, verify).start()
                wait_until(check.finished, 30, 0.01, "the pass over the recording")
                reason = check.gone()
                if not words:
                    self.assertIsNone(reason)
                    continue
                for word in words:
                    self.assertIn(word, reason or "")
                self.assertIn(path, reason)
                self.assertTrue(
                    guide.shows(reason, [(path, GUIDE_PATH)]),
                    f"the Linux guide does not show: {reason}",
                )

    def test_a_folder_or_a_device_is_no_recording(self):
        for path, words in [
            ("/tmp", "/tmp is a folder, not a recording"),
            ("/dev/null", "/dev/null is not a file"),
            ("/nonexistent.nmea", "No such recording: /nonexistent.nmea"),
        ]:
            with self.subTest(path), self.assertRaises(LauncherError) as raised:
                relay.check_recording(path)
            self.assertEqual(SOURCE, raised.exception.exit_code)
            self.assertIn(words, str(raised.exception))
            if path.startswith("/nonexistent"):
                continue
            self.assertTrue(guide.shows(str(raised.exception)), str(raised.exception))


if __name__ == "__main__":
    unittest.main()
