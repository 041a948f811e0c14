"""The window driver against probe.exe, a window with one control of each kind: every
command reaches another process's window and brings back exactly what it shows, non-ASCII
text included."""

import os
import subprocess
import tempfile
import threading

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

    def test_wait_gives_a_window_once_it_is_made_and_shown(self):
        title = "Probe slow"
        self.start_program(
            os.path.join(e2e.env().tools, "probe.exe"),
            [title],
            extra_env={"PROBE_CREATE_DELAY_MS": "300"},
        )
        hwnd = wd.wait_window(title=title)
        self.assertIn(EVENTS, {c.id for c in wd.children(hwnd)})
        self.assertEqual([True], [w.visible for w in wd.windows(title=title)])

    def test_missing_window_times_out(self):
        with self.assertRaises(AssertionError):
            wd.wait_window(title="no such window", timeout=0.3)

    def serve(self, lines):
        """Runs `windriver serve` on those command lines to the end of its input: its exit
        code and its answers as (code, output, messages)."""
        e = e2e.env()
        with tempfile.TemporaryFile(dir=e.scratch) as given, tempfile.TemporaryFile(
            dir=e.scratch
        ) as out:
            given.write("".join(line + "\n" for line in lines).encode("utf-8"))
            given.seek(0)
            code = subprocess.run(
                [e.wine_run, e.prefix, e.windriver, "serve"],
                stdin=given,
                stdout=out,
                stderr=subprocess.DEVNULL,
                cwd=e.tools,
                timeout=60,
            ).returncode
            out.seek(0)
            data = out.read()
        answers = []
        while data:
            header, data = data.split(b"\n", 1)
            word, status, out_size, err_size = header.decode().split(" ")
            self.assertEqual("answer", word)
            out_size, err_size = int(out_size), int(err_size)
            text = data[:out_size].decode("utf-8")
            messages = data[out_size : out_size + err_size].decode("utf-8")
            answers.append((int(status), text, messages))
            data = data[out_size + err_size :]
        return code, answers

    def test_serve_answers_each_line_in_one_process(self):
        wd.set_text(self.hwnd, EDIT, "two\r\nlines \u00e9t\u00e9")
        lines = [
            f"text {self.hwnd} {EDIT}",
            f"settext {self.hwnd} {EDIT} ",  # an empty text is a word too
            f"text {self.hwnd} {EDIT}",
            "no-such-command 1",
            "clip-wait --timeout 100",
            "",
            f"text {self.hwnd}",
        ]
        code, answers = self.serve(lines)
        self.assertEqual(0, code, "the loop ends at the end of its input")
        self.assertEqual(len(lines), len(answers), answers)
        self.assertEqual((wd.OK, "two\r\nlines \u00e9t\u00e9", ""), answers[0])
        self.assertEqual(wd.OK, answers[1][0])
        self.assertEqual((wd.OK, ""), answers[2][:2])
        for index, message in ((3, "unknown command"), (4, "streams"), (5, "empty")):
            with self.subTest(lines[index]):
                self.assertEqual(wd.USAGE, answers[index][0])
                self.assertIn(message, answers[index][2])
        self.assertEqual((wd.OK, "Probe \u00e9t\u00e9", ""), answers[6])

    def test_serve_ends_by_itself_without_commands(self):
        """An idle served driver must not keep the prefix up for `wineserver -w`, even while
        its client keeps its input open."""
        e = e2e.env()
        process = subprocess.Popen(
            [e.wine_run, e.prefix, e.windriver, "serve"],
            stdin=subprocess.PIPE,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
            cwd=e.tools,
        )
        try:
            self.assertEqual(0, process.wait(30))
        finally:
            process.kill()
            process.wait()
            process.stdin.close()

    def test_client_replaces_a_serve_process_that_died(self):
        driver = wd.driver()
        self.assertEqual("Probe \u00e9t\u00e9", wd.text(self.hwnd))
        for server in list(driver._idle):
            server.process.kill()
            server.process.wait()
        self.assertEqual("Probe \u00e9t\u00e9", wd.text(self.hwnd))

    def test_client_serves_threads_at_once(self):
        """A thread waiting for a window blocks no other: the others' requests go on while
        it waits, and the window it waits for is found."""
        for round_ in range(3):
            with self.subTest(round_):
                title = f"Probe late {round_}"
                found, errors = [], []

                def wait_late():
                    try:
                        found.append(wd.wait_window(cls="WindriverProbe", title=title))
                    except AssertionError as fault:
                        errors.append(fault)

                def read():
                    texts = {wd.text(self.hwnd) for _ in range(20)}
                    if texts != {"Probe \u00e9t\u00e9"}:
                        errors.append(texts)

                waiter = threading.Thread(target=wait_late)
                waiter.start()
                readers = [threading.Thread(target=read) for _ in range(3)]
                for reader in readers:
                    reader.start()
                for reader in readers:
                    reader.join()
                self.assertTrue(waiter.is_alive(), "the wait went on while the others read")
                late = self.start_program(os.path.join(e2e.env().tools, "probe.exe"), [title])
                waiter.join(30)
                self.assertEqual([], errors)
                self.assertEqual(1, len(found))
                wd.close(found[0])
                late.wait(20)


if __name__ == "__main__":
    e2e.main()
