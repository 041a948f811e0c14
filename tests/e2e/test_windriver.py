"""The window driver against probe.exe, a window with one control of each kind: every
command reaches another process's window and brings back exactly what it shows, non-ASCII
text included."""

import os

import gondrel_e2e as e2e
from gondrel_e2e import wd

EDIT, CHECK, COMBO, ASK, EVENTS, PICTURE, PICTURE_HANDLE = 201, 202, 203, 204, 205, 206, 207
MENU_OPEN = 301
PROBE_EXIT_CODE = 7


class WindowDriverTests(e2e.E2ETestCase):
    def setUp(self):
        super().setUp()
        self.probe = self.start_program(
            os.path.join(e2e.env().tools, "probe.exe"), ["Probe \u00e9t\u00e9"]
        )
        self.hwnd = wd.wait_window(cls="WindriverProbe", title="Probe \u00e9t\u00e9")

    def events(self, expected):
        wd.wait_text(self.hwnd, EVENTS, expected)

    def test_reads_controls(self):
        rows = {c.id: c for c in wd.children(self.hwnd)}
        self.assertEqual(("Button", "Check me"), (rows[CHECK].cls, rows[CHECK].text))
        self.assertFalse(rows[0].enabled, "the disabled button")
        self.assertTrue(rows[ASK].enabled)
        self.assertEqual("started", wd.text(self.hwnd, EVENTS))
        self.assertEqual("Probe \u00e9t\u00e9", wd.text(self.hwnd))
        self.assertEqual(int(wd.text(self.hwnd, PICTURE_HANDLE), 16), wd.image(self.hwnd, PICTURE))
        self.assertEqual(
            (1, ["Normal", "Satellite", "Gr\u00fc\u00dfe 40\u00b0"]), wd.items(self.hwnd, COMBO)
        )

    def test_input_reaches_the_owner(self):
        cases = [
            ("check box click", lambda: wd.click(self.hwnd, CHECK), "command 202 0"),
            (
                "edit text",
                lambda: wd.set_text(self.hwnd, EDIT, 'N48\u00b07\' "x" %41'),
                'edit N48\u00b07\' "x" %41',
            ),
            ("combo selection", lambda: wd.select(self.hwnd, COMBO, 2), "command 203 1"),
            ("Escape through the dialog loop", lambda: wd.key(self.hwnd, "ESCAPE"), "command 2 0"),
            (
                "menu command",
                lambda: wd.command(self.hwnd, MENU_OPEN, menu_command=True),
                "command 301 0",
            ),
        ]
        for legend, act, expected in cases:
            with self.subTest(legend):
                act()
                self.events(expected)
        self.assertEqual(1, wd.state(self.hwnd, CHECK)["checked"])
        self.assertEqual(2, wd.items(self.hwnd, COMBO)[0])

    def test_message_box_read_and_answered(self):
        for button, expected in (("YES", "answer yes"), ("NO", "answer no")):
            with self.subTest(button):
                wd.click(self.hwnd, ASK)
                box = wd.wait_message_box("Probe question")
                self.assertEqual("Gr\u00fc\u00dfe, 40\u00b0 Nord?\nSecond line", box.text)
                wd.answer(box, button)
                self.events(expected)
                wd.wait_gone(box.hwnd)

    def test_clipboard_round_trip(self):
        for value in ("S33\u00b052'7.68\" E151\u00b012'33.48\"", "two\r\nlines", ""):
            with self.subTest(value):
                wd.set_clipboard(value)
                self.assertEqual(value, wd.clipboard())
        wd.clear_clipboard()
        self.assertIsNone(wd.clipboard())
        watch = wd.ClipboardWatch(timeout=20)
        wd.set_clipboard("seen by the listener")
        self.assertEqual("seen by the listener", watch.wait()[0])

    def test_close_gives_the_exit_code_and_the_window_goes(self):
        wd.close(self.hwnd)
        self.assertEqual(PROBE_EXIT_CODE, self.probe.wait(20))
        self.assertFalse(wd.exists(self.hwnd))

    def test_missing_window_times_out(self):
        with self.assertRaises(AssertionError):
            wd.wait_window(title="no such window", timeout=0.3)


if __name__ == "__main__":
    e2e.main()
