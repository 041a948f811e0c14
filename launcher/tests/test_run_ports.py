"""The COM ports that runs sharing a prefix take, without Wine: a folder stands in for the
prefix, and other runs are other processes holding a port's lock."""
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from gondrel_launcher import prefix
from gondrel_launcher.errors import NO_FIX, SOURCE, LauncherError
from gondrel_launcher.wine import Wine

# Another run: takes COM`argv[2]` of the prefix `argv[1]`, says "taken", holds it until killed.
HOLDER = """
import sys, time
from gondrel_launcher import prefix
from gondrel_launcher.wine import Wine
prefix.take_port(Wine("", "", sys.argv[1]), int(sys.argv[2]), True, say=print)
print("taken", flush=True)
time.sleep(600)
"""


class RunPortTests(unittest.TestCase):
    def setUp(self):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        self.wine = Wine("", "", folder)
        self.said = []

    def held_elsewhere(self, number):
        """Another process that holds COM`number` until it is killed."""
        holder = subprocess.Popen(
            [sys.executable, "-c", HOLDER, self.wine.prefix, str(number)],
            stdout=subprocess.PIPE,
            text=True,
        )
        self.addCleanup(holder.wait)
        self.addCleanup(holder.kill)
        self.assertEqual("taken\n", holder.stdout.readline())
        return holder

    def take(self, number, fixed, deadline=None, check=None):
        number, hold = prefix.take_port(self.wine, number, fixed, deadline, check, self.said.append)
        self.addCleanup(hold.release)
        return number

    def test_a_port_chosen_by_the_launcher_moves_to_a_free_one(self):
        self.held_elsewhere(5)
        self.assertEqual(1, self.take(5, fixed=False))
        self.assertEqual(2, self.take(1, fixed=False))  # this process's own hold counts too
        self.assertEqual([], self.said)
        self.assertNotEqual(prefix.serial_link(self.wine, 1), prefix.serial_link(self.wine, 2))

    def test_a_saved_port_in_use_is_waited_for_within_the_time_out(self):
        self.held_elsewhere(3)
        started = time.monotonic()
        with self.assertRaises(LauncherError) as raised:
            self.take(3, fixed=True, deadline=started + 0.5)
        self.assertEqual(NO_FIX, raised.exception.exit_code)
        self.assertLess(abs(time.monotonic() - started - 0.5), 0.2)
        self.assertEqual(
            ["COM3: is in use by another run of Gondrel; waiting for it to " "end..."], self.said
        )

    def test_a_wait_ends_when_the_source_goes_away(self):
        self.held_elsewhere(3)

        def check():
            raise LauncherError("gone", SOURCE)

        with self.assertRaises(LauncherError) as raised:
            self.take(3, fixed=True, check=check)
        self.assertEqual(SOURCE, raised.exception.exit_code)

    def test_a_port_is_free_again_once_its_run_ends_however_it_ends(self):
        holder = self.held_elsewhere(3)
        holder.kill()  # not a word to the lock: the system drops it
        holder.wait()
        self.assertEqual(3, self.take(3, fixed=True, deadline=time.monotonic() + 5))
        self.assertEqual([], self.said)


if __name__ == "__main__":
    unittest.main()
