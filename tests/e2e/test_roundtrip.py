"""What the editor saves is what Gondrel then does: the "settings.ini" that settings.exe
writes governs the next gondrel.exe run, and a shortcut that settings.exe writes starts
gondrel.exe with its launch arguments, as the device's shell does (here shortcut-launch)."""

import os
import urllib.parse

import gondrel_e2e as e2e
from gondrel_e2e import nmea_expect as expect
from gondrel_e2e import wd
import settings_editor as se
from settings_editor import COORDINATES, LITE, MAP_TYPE, NAME, PORT, VERIFY

RECORDING, START = "st-teseo-liv3f.log", 20


def link_pieces(link):
    """The query of a map link as a dict of its keys."""
    return dict(urllib.parse.parse_qsl(urllib.parse.urlsplit(link).query))


class RoundTripTests(se.EditorTestCase):
    def editor_with(self, port, map_index, lite, coordinates):
        """An editor started without "settings.ini", so with its defaults (lite map on,
        verify off), set to these values and verify on."""
        e2e.remove_settings()
        editor = self.editor()
        wd.set_text(editor.hwnd, PORT, port)
        wd.select(editor.hwnd, MAP_TYPE, map_index)
        for box, wanted, default in (
            (LITE, lite, True),
            (COORDINATES, coordinates, False),
            (VERIFY, True, False),
        ):
            if wanted != default:
                wd.click(editor.hwnd, box)
        e2e.wait_until(
            lambda: editor.values() == (port, map_index, lite, False, coordinates, True),
            what="the values shown",
        )
        return editor

    def report(self, port, start_gondrel):
        """Starts Gondrel, feeds it a fix and gives (message, clipboard text, lat, lon, exit
        code of what was started)."""
        program = start_gondrel()
        try:
            status = wd.wait_window(child=e2e.VERSION, timeout=se.START_SECONDS)
        except AssertionError as missing:
            ended = "still runs" if program.running() else f"ended ({program.wait()})"
            raise AssertionError(
                f"{missing}; what was started {ended}, saying: {program.stderr()[-800:]!r}"
            ) from None
        wd.wait_text(status, e2e.STATUS_LINE, e2e.WAITING)
        line, lat, lon = expect.first_fix(expect.read_lines(e2e.sample(RECORDING)), True, START)
        port.replay(e2e.sample(RECORDING), "--from", START, "--until", line)
        box = wd.wait_message_box(e2e.SUCCESS_CAPTION)
        copied = wd.clipboard()
        wd.answer(box)
        return box.text, copied, lat, lon, program.wait(30)

    def check_report(self, report, map_letter, lite, coordinates):
        message, copied, lat, lon, code = report
        self.assertEqual(0, code)
        if coordinates:
            self.assertEqual(expect.COORDINATES_MESSAGE, message)
            self.assertEqual(expect.coordinates_text(lat, lon), copied)
            return
        self.assertEqual(expect.URL_MESSAGE, message)
        pieces = link_pieces(copied)
        self.assertEqual(map_letter, pieces.get("t"))
        self.assertEqual("1" if lite else None, pieces.get("s"))

    def test_saved_settings_govern_the_next_run(self):
        cases = [
            ("satellite map, lite page", 1, True, False),
            ("physical map, full page", 3, False, False),
            ("coordinates only", 2, True, True),
        ]
        for legend, map_index, lite, coordinates in cases:
            with self.subTest(legend):
                port = self.serial_port()
                editor = self.editor_with(port.name, map_index, lite, coordinates)
                self.save_and_confirm(editor)
                editor.press("F1")
                self.assertEqual(0, editor.exit_code())
                report = self.report(port, lambda: self.start_gondrel("").program)
                self.check_report(report, se.MAP_LETTERS[map_index], lite, coordinates)
                port.stop()

    def test_a_shortcut_starts_gondrel_with_its_arguments(self):
        name = "Gondrel e2e round trip"
        path = self.remove_shortcut_later(name)
        cases = [
            ("hybrid map", 2, False, False, "h 0 0 0 1"),
            ("coordinates only, lite map kept", 1, True, True, "s 1 0 1 1"),
        ]
        for legend, map_index, lite, coordinates, arguments in cases:
            with self.subTest(legend):
                port = self.serial_port()
                editor = self.editor_with(port.name, map_index, lite, coordinates)
                dialog = editor.open_name_dialog()
                wd.set_text(dialog, NAME, name)
                existed = os.path.exists(path)
                editor.press("F2", dialog)
                if existed:
                    wd.answer(self.expect_box(se.QUESTION_CAPTION, se.SHORTCUT_EXISTS), "YES")
                wd.answer(self.expect_box(se.OK_CAPTION, se.SHORTCUT_SAVED))
                editor.press("F1")
                self.assertEqual(0, editor.exit_code())
                # settings.ini plays no part: the shortcut's arguments govern the run.
                self.settings_file(e2e.settings_lines("COM9:", "p", lite=not lite))
                launcher = []

                def start():
                    launcher.append(
                        self.start_program(
                            os.path.join(e2e.env().tools, "shortcut-launch.exe"),
                            [se.windows_path(path)],
                            cwd=e2e.env().tools,
                        )
                    )
                    return launcher[0]

                report = self.report(port, start)
                self.check_report(report, se.MAP_LETTERS[map_index], lite, coordinates)
                shown = dict(line.split("\t", 1) for line in launcher[0].stdout().splitlines())
                self.assertEqual(
                    se.windows_path(os.path.join(e2e.env().bin, "Gondrel.exe")), shown["target"]
                )
                self.assertEqual(port.name + " " + arguments, shown["arguments"])
                port.stop()


if __name__ == "__main__":
    e2e.main()
