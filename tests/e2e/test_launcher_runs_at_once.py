"""bin/gondrel runs side by side in one prefix, as people start them: two receivers at once,
each run with its own COM port and following only its own Gondrel; runs whose saved
settings name the same port take turns (the later one waits, says so, and still keeps its
--timeout and notices its device going away); a run stopped between writing Wine's COM
mapping and restarting Wine leaves nothing the next run trips over; and --timeout holds with
a window too, on a desktop with a window manager and on a bare X display.

Works in the tree's prefix like test_linux_launcher and puts it back the same way."""
import os
import subprocess
import time
import unittest

import gondrel_e2e as e2e
from gondrel_e2e import nmea_expect as expect
from desktop_session import start_xvfb
from prefix_reset import PORTS_KEY, WINE_PREFIX_TOOL
from test_linux_launcher import LauncherDesktopCase, recording_fixes
from wine_env import run
from gondrel_launcher import prefix
from gondrel_launcher.wine import Wine

ATTEMPTS = 10
WAITING_FOR = "is in use by another run of Gondrel; waiting for it to end"


def coordinates_texts(recording):
    return {expect.coordinates_text(*fix) for fix in recording_fixes(recording)}


def map_com_ports(path_of):
    """Writes the Ports key for COM1 to COM9, COMn to path_of(n), as the launcher writes it."""
    for number in range(1, 10):
        code, _, err = run(
            "reg", ["add", PORTS_KEY, "/v", f"COM{number}", "/d", path_of(number), "/f"]
        )
        assert code == 0, err


def restart_wine():
    """A new server session, with the null driver: Wine maps the COM ports the Ports key holds."""
    quiet = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run([WINE_PREFIX_TOOL, "down", e2e.env().prefix], check=True, **quiet)
    subprocess.run([WINE_PREFIX_TOOL, "up", e2e.env().prefix, "null"], check=True, **quiet)


class LauncherRunsAtOnceTests(LauncherDesktopCase):
    def receiver(self, recording=None):
        """A receiver replaying `recording` in a loop; a silent one for None."""
        receiver = super().receiver()
        if recording is not None:
            receiver.replay(recording=recording)
        return receiver

    def wait_for_said(self, launcher, words):
        """Waits until the launcher's stderr holds `words`; what it said so far."""
        said = []

        def told():
            said.append(os.read(launcher.process.stderr.fileno(), 4096).decode())
            return words in "".join(said) or not said[-1]

        e2e.wait_until(told, 120, 0, repr(words))
        self.assertIn(words, "".join(said))
        return "".join(said)

    def test_two_runs_started_at_once_each_print_their_own_receivers_position(self):
        recordings = ("garmin48.log", "cat-ms352.log")
        texts = [coordinates_texts(name) for name in recordings]
        self.assertFalse(texts[0] & texts[1])  # the two receivers are told apart
        receivers = [self.receiver(name) for name in recordings]
        for attempt in range(ATTEMPTS):
            with self.subTest(attempt=attempt):
                launchers = [
                    self.start(
                        "--device", receiver.port, "--coordinates", "--timeout", "60", display=False
                    )
                    for receiver in receivers
                ]
                ended = [launcher.finish() for launcher in launchers]
                said = "\n".join(f"run {n}: {err}" for n, (_, _, err) in enumerate(ended))
                for (code, out, _), expected in zip(ended, texts):
                    self.assertEqual(0, code, said)
                    self.assertIn(out.strip(), expected, said)

    def test_runs_on_the_same_saved_port_take_turns(self):
        self.enterContext(e2e.SettingsFile(e2e.settings_lines("COM3:", coordinates=True)))
        holder = self.start("--device", self.receiver().port, "--timeout", "25", display=False)
        self.wait_for_program(holder, "gondrel.exe")
        # A run with a short --timeout ends on time while it waits.
        started = time.monotonic()
        code, out, err = self.start(
            "--device", self.receiver("garmin48.log").port, "--timeout", "3", display=False
        ).finish()
        took = time.monotonic() - started
        self.assertEqual((6, ""), (code, out), err)
        self.assertIn("COM3: " + WAITING_FOR, err)
        self.assertLess(abs(took - 3), 0.5, err)
        # A run whose device goes away while it waits ends with that.
        unplugged = self.receiver("garmin48.log")
        leaving = self.start("--device", unplugged.port, display=False)
        self.wait_for_said(leaving, WAITING_FOR)
        unplugged.unplug()
        code, out, err = leaving.finish()
        self.assertEqual((3, ""), (code, out), err)
        # A patient run gets the port once the first has ended, and its own position.
        patient = self.start("--device", self.receiver("cat-ms352.log").port, display=False)
        self.wait_for_said(patient, WAITING_FOR)
        code, out, err = holder.finish()
        self.assertEqual((6, ""), (code, out), err)
        code, out, err = patient.finish()
        self.assertEqual(0, code, err)
        self.assertIn(out.strip(), coordinates_texts("cat-ms352.log"))

    def test_a_run_stopped_before_wine_restarted_leaves_every_port_working(self):
        # What such a run leaves: the Ports key maps COM1 to COM9 to the launcher's links,
        # while the running Wine still has the mapping of its start, elsewhere.
        wine = Wine("", "", e2e.env().prefix)
        elsewhere = os.path.join(self.folder, "gone")
        map_com_ports(lambda number: f"{elsewhere}{number}")
        restart_wine()
        map_com_ports(lambda number: prefix.serial_link(wine, number))
        for source in (
            ["--replay", e2e.sample("bu353s4.log")],
            ["--device", self.receiver("bu353s4.log").port],
        ):
            with self.subTest(source[0]):
                code, out, err = self.start(*source, "--coordinates", display=False).finish()
                self.assertEqual(0, code, err)
                self.assertIn(out.strip(), coordinates_texts("bu353s4.log"), err)

    def test_timeout_with_a_window_holds_within_half_a_second(self):
        silent = self.receiver()
        bare, bare_display = start_xvfb()  # no window manager
        self.addCleanup(bare.wait)
        self.addCleanup(bare.kill)
        for legend, display in (
            ("a window manager", self.display),
            ("no window manager", bare_display),
        ):
            for attempt in range(2):  # the first restarts Wine on that display
                with self.subTest(legend, attempt=attempt):
                    started = time.monotonic()
                    code, out, err = self.start(
                        "--device", silent.port, "--timeout", "6", display=display
                    ).finish()
                    took = time.monotonic() - started
                    self.assertEqual((6, ""), (code, out), err)
                    self.assertLess(abs(took - 6), 0.5, err)


if __name__ == "__main__":
    unittest.main()
