"""A fix from a real receiver on a serial port: Gondrel puts the coordinates text or the map
link on the clipboard and says so. Each recording is replayed at 4800-baud pace up to the
line that first gives an acceptable fix and then falls silent, so the expected text is
that of the record at that line, whatever moment Gondrel took its sample."""

import contextlib

import gondrel_e2e as e2e
from gondrel_e2e import nmea_expect as expect
from gondrel_e2e import wd


def flag(on):
    return "1" if on else "0"


class SerialFixTests(e2e.E2ETestCase):
    def replay_to_fix(self, port, recording, verify, start=1):
        """Replays recording from line start to its first acceptable fix; gives (lat, lon)."""
        lines = expect.read_lines(e2e.sample(recording))
        fix = expect.first_fix(lines, verify, start)
        self.assertIsNotNone(fix, "%s gives no fix from line %d" % (recording, start))
        line, lat, lon = fix
        port.replay(e2e.sample(recording), "--from", start, "--until", line)
        return lat, lon

    def report(self, arguments, recording, verify, start=1, settings=None):
        """Runs Gondrel on the recording; checks what the user sees while it waits and while
        its message box is up, answers the box and gives (message, clipboard text, lat, lon)."""
        wd.clear_clipboard()
        with contextlib.ExitStack() as stack:
            port = stack.enter_context(e2e.PtyPort())
            if settings is not None:
                stack.enter_context(e2e.SettingsFile(settings))
            run = e2e.GondrelRun(arguments)
            stack.callback(run.close)
            run.wait_status(e2e.WAITING)
            lat, lon = self.replay_to_fix(port, recording, verify, start)
            box = wd.wait_message_box(e2e.SUCCESS_CAPTION)
            self.assertEqual("", run.status(), "the status line while the message is up")
            # Read the clipboard while Gondrel still runs, as a user pasting at once would.
            copied = wd.clipboard()
            wd.answer(box)
            self.assertEqual(0, run.wait_exit())
            return box.text, copied, lat, lon

    def test_coordinates_from_recordings(self):
        cases = [
            ("western hemisphere, started mid-stream", "st-teseo-liv3f.log", 20, True),
            ("southern hemisphere, LF line ends", "bu353s4.log", 10, True),
            # Position and validity come from different sentences: when the first valid RMC
            # arrives, the latest GGA is still one from the void period.
            ("RMC void, then valid: the latest GGA at the first valid RMC", "sl869.log", 1, True),
            ("8-decimal minutes", "cat-ms352.log", 5, True),
        ]
        for legend, recording, start, verify in cases:
            with self.subTest(legend):
                message, copied, lat, lon = self.report(
                    "COM5: n 0 0 1 " + flag(verify), recording, verify, start
                )
                self.assertEqual(expect.COORDINATES_MESSAGE, message)
                self.assertEqual(expect.coordinates_text(lat, lon), copied)

    def test_map_links(self):
        cases = [
            ("normal map", "n", False, "st-teseo-liv3f.log"),
            ("satellite, lite page", "s", True, "bu353s4.log"),
            ("hybrid", "h", False, "quectel-eg25-g-2.log"),
        ]
        for legend, map_type, lite, recording in cases:
            with self.subTest(legend):
                message, copied, lat, lon = self.report(
                    "COM5: %s %s 0 0 1" % (map_type, flag(lite)), recording, True
                )
                self.assertEqual(expect.URL_MESSAGE, message)
                self.assertEqual(
                    expect.map_link(e2e.env().map_host, lat, lon, map_type, lite), copied
                )

    def test_settings_file_used_only_without_command_line(self):
        host = e2e.env().map_host
        cases = [
            (
                "empty command line: the file's map link settings",
                "",
                e2e.settings_lines("COM5:", "s", lite=True),
                "url",
                "s",
                True,
            ),
            (
                "empty command line: the file's coordinates setting, CR LF lines,"
                " blanks after the port",
                "",
                "".join(line + "\r\n" for line in e2e.settings_lines("COM5:   ", coordinates=True)),
                "coordinates",
                None,
                False,
            ),
            (
                "empty command line: a UTF-8 byte-order mark before the file's lines",
                "",
                b"\xef\xbb\xbf"
                + "".join(
                    line + "\r\n" for line in e2e.settings_lines("COM5:", "h", lite=True)
                ).encode(),
                "url",
                "h",
                True,
            ),
            (
                "a command line: the file (another port, coordinates) is not read",
                "COM5: h 0 0 0 1",
                e2e.settings_lines("COM9:", "s", True, coordinates=True),
                "url",
                "h",
                False,
            ),
        ]
        for legend, arguments, settings, kind, map_type, lite in cases:
            with self.subTest(legend):
                message, copied, lat, lon = self.report(
                    arguments, "st-teseo-liv3f.log", True, settings=settings
                )
                if kind == "url":
                    self.assertEqual(expect.URL_MESSAGE, message)
                    self.assertEqual(expect.map_link(host, lat, lon, map_type, lite), copied)
                else:
                    self.assertEqual(expect.COORDINATES_MESSAGE, message)
                    self.assertEqual(expect.coordinates_text(lat, lon), copied)


if __name__ == "__main__":
    e2e.main()
