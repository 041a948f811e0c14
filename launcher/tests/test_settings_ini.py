"""The launcher's reader of "settings.ini" while another program holds the file: the open is
tried again as Gondrel and the editor try theirs, and every other failure stays as it was."""
import io
import unittest

from gondrel_launcher import contract, settings

RETRY = contract.sharing_retry()
CONTENT = b"# GPS port\nCOM5:\n# Map type\ns\n"


def held():
    """The error Windows gives for an open of a file that a save is swapping in."""
    error = PermissionError(13, "The process cannot access the file")
    error.winerror = settings.ERROR_SHARING_VIOLATION
    return error


class HeldFile:
    """An opener whose first `failures` opens raise `error`, on a clock that only pauses
    move."""

    def __init__(self, failures, error):
        self.failures, self.error = failures, error
        self.opens, self.now, self.pauses = 0, 100.0, []

    def open(self, path, mode):
        self.opens += 1
        if self.opens <= self.failures:
            raise self.error
        return io.BytesIO(CONTENT)

    def clock(self):
        return self.now

    def pause(self, seconds):
        self.pauses.append(seconds)
        self.now += seconds

    def read(self):
        return settings.read_settings_ini("settings.ini", self.open, self.clock, self.pause)


class HeldSettingsFile(unittest.TestCase):
    def test_held_file_is_read_once_it_is_free(self):
        holder = HeldFile(3, held())
        self.assertEqual("COM5:", holder.read()[0])
        self.assertEqual(4, holder.opens)
        self.assertEqual([RETRY["kSharingRetryPauseMs"] / 1000] * 3, holder.pauses)

    def test_file_held_for_longer_than_the_retry_time_fails_as_before(self):
        holder = HeldFile(10**6, held())
        with self.assertRaises(PermissionError):
            holder.read()
        retry_ms, pause_ms = RETRY["kSharingRetryMs"], RETRY["kSharingRetryPauseMs"]
        self.assertEqual(retry_ms // pause_ms + 1, holder.opens)
        self.assertAlmostEqual(retry_ms / 1000, holder.now - 100.0)

    def test_other_failures_are_not_tried_again(self):
        refused = PermissionError(13, "Permission denied")
        cases = [
            ("missing file: no settings", FileNotFoundError(2, "No such file"), None),
            ("no right to read it: the error", refused, PermissionError),
        ]
        for legend, error, outcome in cases:
            with self.subTest(legend):
                holder = HeldFile(1, error)
                if outcome is None:
                    self.assertIsNone(holder.read())
                else:
                    with self.assertRaises(outcome):
                        holder.read()
                self.assertEqual((1, []), (holder.opens, holder.pauses))


if __name__ == "__main__":
    unittest.main()
