"""Waiting for a fix on a serial port: what the status window shows, and how the user ends
the wait (Stop, closing the window) or fails to (Escape, Cancel)."""

import gondrel_e2e as e2e
from gondrel_e2e import nmea_expect as expect
from gondrel_e2e import wd

TESEO = "st-teseo-liv3f.log"


class SerialWaitingTests(e2e.E2ETestCase):
    def start_waiting(self, verify=True, stream="--void"):
        """Gondrel on COM5: fed with a looping recording that never gives a valid fix
        (--void: RMC status always V; --no-fix: no position either)."""
        self.port = self.serial_port()
        run = self.start_gondrel("COM5: n 0 0 1 %d" % verify)
        run.wait_status(e2e.WAITING)
        self.port.replay(e2e.sample(TESEO), stream, "--loop", "--speed", "2")
        return run

    def test_verify_on_waits_blinking_until_a_valid_fix(self):
        run = self.start_waiting(verify=True)
        seen = run.lamp_changes(5)
        if [picture for _, picture in seen].count(seen[0][1]) == 1:
            seen = seen[1:]  # the unlit lamp, caught before the first wait step
        seen = seen[:5]
        pictures = [picture for _, picture in seen]
        first, second = pictures[0], pictures[1]
        self.assertNotEqual(first, second)
        self.assertEqual(
            [first, second, first, second, first],
            pictures,
            "two samples of one colour, two of the other, over and over",
        )
        # Each colour stays for two wait steps of 500 ms, not one.
        steady = [later - earlier for (earlier, _), (later, _) in zip(seen[1:], seen[2:])]
        self.assertGreater(sum(steady) / len(steady), 0.75, steady)
        self.assertEqual(e2e.WAITING, run.status())
        self.assertIsNone(wd.clipboard(), "nothing reported while the status is void")

        # The receiver gets its fix. Starting at a GGA sentence makes the void stream's
        # last position irrelevant: the fix is that GGA's position with the next valid RMC.
        self.port.stop_replays()
        lines = expect.read_lines(e2e.sample(TESEO))
        start = next(n for n in range(20, len(lines)) if lines[n - 1].startswith(b"$GPGGA"))
        line, lat, lon = expect.first_fix(lines, True, start)
        self.port.replay(e2e.sample(TESEO), "--from", start, "--until", line)
        box = wd.wait_message_box(e2e.SUCCESS_CAPTION)
        self.assertEqual(
            second, run.lamp(), "green (the second colour; red came first) while the message is up"
        )
        self.assertEqual(expect.coordinates_text(lat, lon), wd.clipboard())
        wd.answer(box)
        self.assertEqual(0, run.wait_exit())

    def test_verify_off_reports_a_void_position(self):
        port = self.serial_port()
        run = self.start_gondrel("COM5: n 0 0 0 0")
        run.wait_status(e2e.WAITING)
        line, lat, lon = expect.first_fix(expect.read_lines(e2e.sample(TESEO)), False, 20)
        port.replay(e2e.sample(TESEO), "--void", "--from", 20, "--until", line)
        box = wd.wait_message_box(e2e.SUCCESS_CAPTION)
        self.assertEqual(expect.URL_MESSAGE, box.text)
        self.assertEqual(expect.map_link(e2e.env().map_host, lat, lon), wd.clipboard())
        wd.answer(box)
        self.assertEqual(0, run.wait_exit())

    def test_stop_and_close_end_the_wait_without_a_report(self):
        cases = [
            ("Stop, verify on, void fixes", True, "--void", lambda run: run.press_stop()),
            ("Stop, verify off, no position", False, "--no-fix", lambda run: run.press_stop()),
            ("WM_CLOSE", True, "--void", lambda run: wd.close(run.status_window())),
        ]
        for legend, verify, stream, end in cases:
            with self.subTest(legend):
                wd.set_clipboard("what the user had copied")
                run = self.start_waiting(verify, stream)
                run.lamp_changes(2)
                end(run)
                self.assertEqual(0, run.wait_exit(20))
                self.assertEqual("what the user had copied", wd.clipboard())
                self.port.stop()

    def test_escape_and_dialog_answers_do_nothing(self):
        run = self.start_waiting()
        hwnd = run.status_window()
        cases = [
            ("Escape key", lambda: wd.key(hwnd, "ESCAPE")),
            ("IDCANCEL", lambda: wd.command(hwnd, "IDCANCEL")),
            ("IDOK", lambda: wd.command(hwnd, "IDOK")),
        ]
        for legend, act in cases:
            with self.subTest(legend):
                act()
                # Two lamp steps later the window has long handled the input.
                run.lamp_changes(2)
                self.assertTrue(run.running())
                self.assertTrue(wd.exists(hwnd))
                self.assertEqual(e2e.WAITING, run.status())
        run.press_stop()
        self.assertEqual(0, run.wait_exit(20))


if __name__ == "__main__":
    e2e.main()
