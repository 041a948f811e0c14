"""settings.ini and shortcuts when things happen at once: Gondrel and the editor starting
while a save swaps the file in, a save while another program reads the file or swaps it in,
two editors started at the same instant, and saves cut short by killing the editor.

A file is held by the window driver's keeper (`wd.DesktopKeeper(hold=...)`): its window shows
once the file is held, and closing the window lets go of it, so each test knows which side
of the hold every step falls on."""

import os

import gondrel_e2e as e2e
from gondrel_e2e import nmea_expect as expect
from gondrel_e2e import wd
import settings_editor as se
from wine_env import Program, wait_until

# The editor shows ("COM1:", Satellite, lite map, no Bluetooth, map link, verify) from it.
OLD_SETTINGS = se.settings_bytes("COM1:", "s", True, False, False, True)
SHORTCUT_NAME = "Gondrel e2e saves at once"
HOLD_TITLE = "e2e file hold"
RECORDING = "st-teseo-liv3f.log"


def new_settings(port):
    """What "Main config" writes after the port of an editor that loaded OLD_SETTINGS is
    changed to `port`."""
    return se.settings_bytes(port, "s", True, False, False, True)


class HeldFileTestCase(se.EditorTestCase):
    def hold(self, path, shared=False):
        """Holds the file at the Unix `path` until the keeper given back is stopped (or the
        test ends): as a reader does with `shared`, else as a save swapping it in does."""
        keeper = wd.DesktopKeeper(HOLD_TITLE, se.windows_path(path), shared).start()
        self.addCleanup(keeper.stop)
        return keeper

    def write_old_settings(self):
        path = self.settings_path()
        with open(path, "wb") as f:
            f.write(OLD_SETTINGS)
        self.remove_later(path + ".tmp")
        return path

    def remove_later(self, path):
        self.addCleanup(lambda: os.path.exists(path) and os.remove(path))

    def wait_new_file(self, folder, content):
        """Waits until a save has written its new file beside its target in full, which it
        swaps in next: the name of that file."""

        def written():
            for name in se.leftovers(folder):
                try:
                    if se.read_bytes(os.path.join(folder, name)) == content:
                        return name
                except FileNotFoundError:
                    pass  # swapped in or removed meanwhile
            return None

        return wait_until(written, what="the save's new file, written in full")

    def wait_command_chosen(self, editor):
        """Waits until the "Save" popup has closed: the editor then runs the chosen command."""
        wait_until(
            lambda: not [w for w in wd.windows(cls="#32768", visible=True) if w.pid == editor.pid],
            what="the Save popup to close",
        )

    def old_shortcut(self):
        path = self.remove_shortcut_later(SHORTCUT_NAME)
        self.remove_later(path + ".tmp")
        old = se.shortcut_bytes("C:\\old\\Gondrel.exe", "COM2:", "h", False, True, False, True)
        with open(path, "wb") as f:
            f.write(old)
        return path, old

    def replace_shortcut(self, editor, port):
        """ "Shortcut" over the existing entry with `port`, Yes to the question: the bytes the
        save writes (the editor shows its defaults, there being no "settings.ini")."""
        wd.set_text(editor.hwnd, se.PORT, port)
        dialog = editor.open_name_dialog()
        wd.set_text(dialog, se.NAME, SHORTCUT_NAME)
        editor.press("F2", dialog)
        wd.answer(self.expect_box(se.QUESTION_CAPTION, se.SHORTCUT_EXISTS), "YES")
        target = se.windows_path(os.path.join(e2e.env().bin, "Gondrel.exe"))
        return se.shortcut_bytes(target, port, "n", True, False, False, False)


class StartDuringSaveTests(HeldFileTestCase):
    def test_gondrel_without_command_line_waits_for_a_held_settings_file(self):
        line, lat, lon = expect.first_fix(expect.read_lines(e2e.sample(RECORDING)), True)
        self.settings_file(e2e.settings_lines("COM5:", coordinates=True))
        for attempt in range(4):
            with self.subTest(attempt=attempt):
                wd.clear_clipboard()
                with e2e.PtyPort() as port:
                    hold = self.hold(self.settings_path())
                    run = self.start_gondrel("")
                    run.status_window()  # it exists while the settings load
                    hold.stop()
                    run.wait_status(e2e.WAITING)
                    port.replay(e2e.sample(RECORDING), "--until", line, "--speed", "0")
                    box = self.expect_box(e2e.SUCCESS_CAPTION, expect.COORDINATES_MESSAGE)
                    self.assertEqual(expect.coordinates_text(lat, lon), wd.clipboard())
                    wd.answer(box)
                    self.assertEqual(0, run.wait_exit())

    def test_editor_shows_a_held_settings_file_once_it_is_free(self):
        path = self.write_old_settings()
        for attempt in range(3):
            with self.subTest(attempt=attempt):
                hold = self.hold(path)
                editor = self.editor()  # its window exists while it reads the file
                hold.stop()
                self.assertEqual(("COM1:", 1, True, False, False, True), editor.values())


class SaveWhileHeldTests(HeldFileTestCase):
    def test_main_config_waits_for_a_program_that_holds_the_file(self):
        cases = [
            # The save has its new file written and waits to swap it in.
            ("a reader", True, lambda editor, new: self.wait_new_file(e2e.env().bin, new)),
            # The save waits before it writes anything.
            (
                "another save swapping it in",
                False,
                lambda editor, new: self.wait_command_chosen(editor),
            ),
        ]
        path = self.write_old_settings()
        for legend, shared, wait_save_waiting in cases:
            for attempt in range(2):
                with self.subTest(legend, attempt=attempt):
                    with open(path, "wb") as f:
                        f.write(OLD_SETTINGS)
                    editor = self.editor().wait_shown()
                    port = "COM%d:" % (attempt + 6)
                    wd.set_text(editor.hwnd, se.PORT, port)
                    hold = self.hold(path, shared)
                    editor.choose_save(se.MAIN_CONFIG_ITEM)
                    wait_save_waiting(editor, new_settings(port))
                    hold.stop()
                    wd.answer(self.expect_box(se.OK_CAPTION, se.CONFIG_SAVED))
                    self.assertEqual(new_settings(port), se.read_bytes(path))
                    self.assertEqual([], se.leftovers(e2e.env().bin))

    def test_main_config_fails_as_before_when_the_file_stays_held(self):
        path = self.write_old_settings()
        for legend, shared in [("a reader", True), ("another save swapping it in", False)]:
            with self.subTest(legend):
                editor = self.editor().wait_shown()
                wd.set_text(editor.hwnd, se.PORT, "COM7:")
                hold = self.hold(path, shared)
                editor.choose_save(se.MAIN_CONFIG_ITEM)
                wd.answer(self.expect_box(se.ERROR_CAPTION, se.SETTINGS_NOT_SAVED))
                hold.stop()
                self.assertEqual(OLD_SETTINGS, se.read_bytes(path))
                self.assertEqual([], se.leftovers(e2e.env().bin))

    def test_shortcut_replace_waits_for_a_reader(self):
        path, _ = self.old_shortcut()
        editor = self.editor().wait_shown()
        hold = self.hold(path, shared=True)
        new = self.replace_shortcut(editor, "COM6:")
        self.wait_new_file(se.programs_folder(), new)
        hold.stop()
        wd.answer(self.expect_box(se.OK_CAPTION, se.SHORTCUT_SAVED))
        self.assertEqual(new, se.read_bytes(path))
        self.assertEqual([], se.leftovers(se.programs_folder()))

    def test_existing_shortcut_held_by_a_save_is_still_asked_about(self):
        path, old = self.old_shortcut()
        editor = self.editor().wait_shown()
        dialog = editor.open_name_dialog()
        wd.set_text(dialog, se.NAME, SHORTCUT_NAME)
        hold = self.hold(path)
        editor.press("F2", dialog)  # Ok: the dialog looks whether the name exists
        hold.stop()
        wd.answer(self.expect_box(se.QUESTION_CAPTION, se.SHORTCUT_EXISTS), "NO")
        self.assertEqual(old, se.read_bytes(path))


class TwoEditorsTests(se.EditorTestCase):
    def test_two_editors_started_at_the_same_instant_open_one_window(self):
        settings_exe = os.path.join(e2e.env().bin, "settings.exe")

        def editor_windows():
            return wd.windows(cls=se.DIALOG_CLASS, title=se.TITLE)

        for attempt in range(10):
            with self.subTest(attempt=attempt):
                runs = [Program(settings_exe, cwd=e2e.env().bin) for _ in range(2)]
                for run in runs:
                    self.addCleanup(run.close)

                def settled():
                    ended = [run for run in runs if not run.running()]
                    owners = {w.pid for w in editor_windows()}
                    return (ended, owners) if ended or len(owners) > 1 else None

                ended, owners = wait_until(settled, what="an editor to end or two to open")
                self.assertEqual(1, len(owners), "editors with a window of their own")
                self.assertEqual(1, len(ended), "editors that ended")
                self.assertEqual(0, ended[0].wait())
                survivor = runs[1] if ended[0] is runs[0] else runs[0]
                self.assertTrue(survivor.running())
                wd.close(editor_windows()[0].hwnd)
                self.assertEqual(0, survivor.wait())
                wait_until(lambda: not editor_windows(), what="the editor's window to go")


class KilledSaveTests(HeldFileTestCase):
    """The editor killed while its save waits to swap its new file in (a reader holds the
    target), again and again: the target keeps its old bytes whole, and one stray file at
    most is left beside it, which the next save that runs to its end takes over."""

    def kill_during_save(self, editor, folder, new):
        self.wait_new_file(folder, new)
        editor.program.kill()
        editor.close()

    def test_killed_main_config_saves_leave_one_stray_file(self):
        path = self.write_old_settings()
        hold = self.hold(path, shared=True)
        for attempt in range(4):
            with self.subTest(attempt=attempt):
                editor = self.editor()
                port = "COM%d:" % (attempt + 2)
                wd.set_text(editor.hwnd, se.PORT, port)
                editor.choose_save(se.MAIN_CONFIG_ITEM)
                self.kill_during_save(editor, e2e.env().bin, new_settings(port))
                self.assertEqual(OLD_SETTINGS, se.read_bytes(path))
                self.assertEqual(["settings.ini.tmp"], se.leftovers(e2e.env().bin))
        hold.stop()
        editor = self.editor()
        wd.set_text(editor.hwnd, se.PORT, "COM9:")
        self.save_and_confirm(editor)
        self.assertEqual(new_settings("COM9:"), se.read_bytes(path))
        self.assertEqual([], se.leftovers(e2e.env().bin))

    def test_killed_shortcut_saves_leave_one_stray_file(self):
        path, old = self.old_shortcut()
        folder = se.programs_folder()
        hold = self.hold(path, shared=True)
        for attempt in range(3):
            with self.subTest(attempt=attempt):
                editor = self.editor()
                new = self.replace_shortcut(editor, "COM%d:" % (attempt + 2))
                self.kill_during_save(editor, folder, new)
                self.assertEqual(old, se.read_bytes(path))
                self.assertEqual([SHORTCUT_NAME + ".lnk.tmp"], se.leftovers(folder))
        hold.stop()
        editor = self.editor()
        new = self.replace_shortcut(editor, "COM9:")
        wd.answer(self.expect_box(se.OK_CAPTION, se.SHORTCUT_SAVED))
        self.assertEqual(new, se.read_bytes(path))
        self.assertEqual([], se.leftovers(folder))


if __name__ == "__main__":
    e2e.main()
