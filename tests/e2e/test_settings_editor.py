"""settings.exe under Wine: its window on both platforms, loading "settings.ini", the "Main
config" and "Shortcut" commands, the refusals and failures that keep files as they were, the
Back key and the single running copy."""

import os
import shutil
import statistics
import struct

import gondrel_e2e as e2e
from gondrel_e2e import wd
import settings_editor as se
from shared_names import SETTINGS
from settings_editor import (
    ABOUT,
    BLUETOOTH,
    COORDINATES,
    LITE,
    MAP_LABEL,
    MAP_TYPE,
    NAME,
    NAME_LABEL,
    PORT,
    PORT_LABEL,
    VERIFY,
)

WS_POPUP, WS_CAPTION, WS_SYSMENU = 0x80000000, 0x00C00000, 0x00080000
DS_MODALFRAME, DS_SETFONT, DS_FIXEDSYS = 0x80, 0x40, 0x8
WS_TABSTOP, WS_GROUP = 0x10000, 0x20000
CBS_DROPDOWN, CBS_DROPDOWNLIST, CBS_AUTOHSCROLL = 0x2, 0x3, 0x40
BS_AUTOCHECKBOX, BS_LEFTTEXT = 0x3, 0x20

# x, y, width, height in dialog units, per layout.
POCKET_PC = {
    PORT: (93, 4, 59, 48),
    ABOUT: (22, 151, 120, 8),
    PORT_LABEL: (11, 6, 61, 8),
    COORDINATES: (11, 44, 133, 10),
    BLUETOOTH: (11, 25, 133, 10),
    MAP_TYPE: (85, 64, 65, 60),
    MAP_LABEL: (11, 66, 67, 8),
    LITE: (11, 87, 133, 10),
    VERIFY: (11, 107, 133, 10),
}
SMARTPHONE = {
    PORT: (73, 2, 48, 40),
    ABOUT: (11, 97, 111, 8),
    PORT_LABEL: (6, 3, 61, 8),
    COORDINATES: (5, 32, 114, 10),
    BLUETOOTH: (5, 18, 114, 10),
    MAP_TYPE: (62, 47, 59, 43),
    MAP_LABEL: (6, 48, 51, 8),
    LITE: (5, 64, 114, 10),
    VERIFY: (5, 78, 114, 10),
}

# Class, style bits of the control's kind, and its tab-stop or group bit.
CHECK_BOX = ("Button", BS_AUTOCHECKBOX | BS_LEFTTEXT, WS_TABSTOP)
LABEL = ("Static", 0, WS_GROUP)
KINDS = {
    PORT: ("ComboBox", CBS_DROPDOWN | CBS_AUTOHSCROLL, WS_TABSTOP),
    ABOUT: LABEL,
    PORT_LABEL: LABEL,
    COORDINATES: CHECK_BOX,
    BLUETOOTH: CHECK_BOX,
    MAP_TYPE: ("ComboBox", CBS_DROPDOWNLIST, WS_TABSTOP),
    MAP_LABEL: LABEL,
    LITE: CHECK_BOX,
    VERIFY: CHECK_BOX,
}

# The about line keeps its template text; the others take the string table's.
TEXTS = {
    ABOUT: SETTINGS.control_text("IDD_EDITOR_POCKETPC", "IDC_ABOUT"),
    **{
        control: SETTINGS.string(text)
        for control, text in (
            (PORT_LABEL, "IDS_GPS_PORT"),
            (COORDINATES, "IDS_COORDINATES_ONLY"),
            (BLUETOOTH, "IDS_BLUETOOTH"),
            (MAP_LABEL, "IDS_MAP_TYPE"),
            (LITE, "IDS_LITE_MAP"),
            (VERIFY, "IDS_VERIFY_GPS_DATA"),
        )
    },
}
EDITOR_BAR = [
    SETTINGS.string("IDS_EXIT"),
    "%s: %s, %s"
    % tuple(SETTINGS.string(name) for name in ("IDS_SAVE", "IDS_MAIN_CONFIG", "IDS_SHORTCUT")),
]
DEFAULTS = ("API", 0, True, False, False, False)


class WindowTests(se.EditorTestCase):
    def check_geometry(self, editor, layout, screen):
        records = editor.geometry()
        window, controls = records[0], [r for r in records[1:] if r[1] != se.MENU_BAR]
        _, style, _, left, top, width, height, _, _ = window
        for bit in (WS_POPUP, WS_CAPTION, WS_SYSMENU, DS_MODALFRAME, DS_SETFONT, DS_FIXEDSYS):
            self.assertTrue(style & bit, "window style %#x lacks %#x" % (style, bit))
        self.assertEqual((0, 0), (left, top), "full screen from the origin")
        self.assertGreaterEqual(width, screen[0])
        self.assertGreaterEqual(height, screen[1])
        # Template order is the tab order.
        self.assertEqual(list(se.CONTROLS), [r[1] for r in controls])
        # One dialog unit in pixels, from the controls' sizes (a combo box's height is that
        # of its closed box, not of the template).
        unit_x = statistics.median(r[6] / layout[r[1]][2] for r in controls)
        unit_y = statistics.median(r[7] / layout[r[1]][3] for r in controls if r[2] != "ComboBox")
        for _, control, cls, control_style, x, y, w, h in controls:
            with self.subTest(control=control):
                ex, ey, ew, eh = layout[control]
                self.assertLessEqual(abs(x - ex * unit_x), 1.01, "x")
                self.assertLessEqual(abs(y - ey * unit_y), 1.01, "y")
                self.assertLessEqual(abs(w - ew * unit_x), 1.01, "width")
                if cls != "ComboBox":
                    self.assertLessEqual(abs(h - eh * unit_y), 1.01, "height")
                kind_class, kind_style, kind_bit = KINDS[control]
                self.assertEqual(kind_class, cls)
                self.assertEqual(kind_style, control_style & 0xFF)
                self.assertTrue(control_style & kind_bit)

    def test_each_platform_opens_its_layout_with_the_editor_defaults(self):
        cases = [
            ("no platform type: Pocket PC", "", POCKET_PC, (240, 320)),
            ("Pocket PC", "PocketPC", POCKET_PC, (240, 320)),
            ("Smartphone", "Smartphone", SMARTPHONE, (176, 220)),
            ("Smartphone in lower case", "smartphone", SMARTPHONE, (176, 220)),
        ]
        for legend, platform, layout, screen in cases:
            with self.subTest(legend):
                editor = self.editor(platform)
                self.check_geometry(editor, layout, screen)
                children = se.children_by_id(editor.hwnd)
                self.assertEqual(TEXTS, {i: children[i].text for i in TEXTS})
                self.assertEqual(se.PORTS, wd.items(editor.hwnd, PORT)[1])
                self.assertEqual(se.MAP_TYPES, wd.items(editor.hwnd, MAP_TYPE)[1])
                self.assertEqual(EDITOR_BAR, editor.menu_bar())
                # No "settings.ini": the editor's own defaults, map controls enabled.
                self.assertEqual(DEFAULTS, editor.values())
                self.assertEqual([True] * 3, editor.map_controls_enabled())

    def test_settings_file_loads_into_the_controls(self):
        long_port = "COM12:with-a-long-name"
        cases = [
            (
                "saved file",
                se.settings_bytes("COM3:", "s", True, True, False, True),
                ("COM3:", 1, True, True, False, True),
                True,
            ),
            (
                "coordinates only greys the map controls out",
                se.settings_bytes("COM3:", "h", False, False, True, False),
                ("COM3:", 2, False, False, True, False),
                False,
            ),
            (
                "port line only: the template's values",
                b"COM2:\n",
                ("COM2:", -1) + (False,) * 4,
                True,
            ),
            (
                "upper-case N; flags by their first character",
                b"x\nN\n1x\n 1\n0\n10\n",
                ("x", 0, True, False, False, True),
                True,
            ),
            (
                "physical, comment and empty lines between",
                b"# c\nCOM1:\n\n#\np\n1\n",
                ("COM1:", 3, True, False, False, False),
                True,
            ),
            (
                "UTF-8 byte-order mark before the first line",
                b"\xef\xbb\xbf" + se.settings_bytes("COM3:", "p", False, True, False, True),
                ("COM3:", 3, False, True, False, True),
                True,
            ),
            (
                "trailing blanks, CR LF; a long port shown whole",
                (long_port + "   \r\nq\r\n").encode(),
                (long_port, 0) + (False,) * 4,
                True,
            ),
        ]
        for legend, content, values, enabled in cases:
            with self.subTest(legend):
                with open(self.settings_path(), "wb") as f:
                    f.write(content)
                editor = self.editor()
                self.assertEqual(values, editor.values())
                self.assertEqual([enabled] * 3, editor.map_controls_enabled())

    def test_coordinates_only_greys_the_map_controls_while_checked(self):
        editor = self.editor()
        for checked in (True, False, True):
            wd.click(editor.hwnd, COORDINATES)
            e2e.wait_until(
                lambda: editor.map_controls_enabled() == [not checked] * 3,
                what="map controls enabled=%s" % (not checked),
            )

    def test_back_key_reaches_the_focused_control_only(self):
        for platform in ("", "Smartphone"):
            with self.subTest(platform=platform or "Pocket PC"):
                editor = self.editor(platform)
                # The port box has the focus, its caret after the text.
                editor.press("BACK")
                wd.wait_text(editor.hwnd, PORT, "AP")
                editor.press("BACK")
                wd.wait_text(editor.hwnd, PORT, "A")
                # On a check box Back does nothing, and the window does not go back either:
                # the popup still opens afterwards.
                editor.press("TAB")
                editor.press("BACK")
                editor.open_popup()
                editor.press("ESCAPE")
                self.assertEqual(("A", 0, True, False, False, False), editor.values())

    def test_exit_and_close_end_with_0_and_write_nothing(self):
        cases = [
            ("Exit soft key", lambda editor: editor.press("F1")),
            ("window closed", lambda editor: wd.close(editor.hwnd)),
        ]
        for legend, leave in cases:
            with self.subTest(legend):
                editor = self.editor()
                wd.set_text(editor.hwnd, PORT, "COM7:")
                leave(editor)
                self.assertEqual(0, editor.exit_code())
                self.assertFalse(os.path.exists(self.settings_path()))

    def test_second_start_leaves_the_running_editor_alone_and_ends_with_0(self):
        editor = self.editor()
        settings_exe = os.path.join(e2e.env().bin, "settings.exe")
        for legend, before in [
            ("editor window", lambda: None),
            ("name dialog open", editor.open_name_dialog),
        ]:
            with self.subTest(legend):
                before()
                dialogs = editor.dialogs()
                code, _, _ = e2e.run(settings_exe, cwd=e2e.env().bin)
                self.assertEqual(0, code)
                self.assertEqual(dialogs, editor.dialogs())


class MainConfigTests(se.EditorTestCase):
    def test_main_config_writes_the_twelve_lines_and_confirms(self):
        editor = self.editor()
        wd.set_text(editor.hwnd, PORT, "COM4:")
        wd.select(editor.hwnd, MAP_TYPE, 2)
        for box in (BLUETOOTH, VERIFY, COORDINATES):
            wd.click(editor.hwnd, box)
        e2e.wait_until(lambda: editor.map_controls_enabled() == [False] * 3, what="greyed map")
        # The popup shows the string table's item texts while it is open.
        self.assertEqual(EDITOR_BAR, editor.choose_save(se.MAIN_CONFIG_ITEM))
        box = self.expect_box(se.OK_CAPTION, se.CONFIG_SAVED)
        # The greyed-out map controls are saved with their values.
        expected = se.settings_bytes("COM4:", "h", True, True, True, True)
        self.assertEqual(expected, se.read_bytes(self.settings_path()))
        wd.answer(box)
        # Saving again replaces the file with the same bytes and leaves nothing beside it.
        self.save_and_confirm(editor)
        self.assertEqual(expected, se.read_bytes(self.settings_path()))
        self.assertEqual([], se.leftovers(e2e.env().bin))
        self.assertEqual(("COM4:", 2, True, True, True, True), editor.values())

    def test_no_map_type_selected_saves_normal(self):
        self.settings_file(["COM2:"])
        editor = self.editor()
        self.save_and_confirm(editor)
        self.assertEqual(
            se.settings_bytes("COM2:", "n", False, False, False, False),
            se.read_bytes(self.settings_path()),
        )

    def test_ports_that_would_shift_the_settings_are_refused_before_writing(self):
        old = se.settings_bytes("COM1:", "s", True, False, False, True)
        with open(self.settings_path(), "wb") as f:
            f.write(old)
        shortcuts = sorted(os.listdir(se.programs_folder()))
        editor = self.editor()
        main, shortcut = se.MAIN_CONFIG_ITEM, se.SHORTCUT_ITEM
        cases = [
            ("empty port", "", main, se.PORT_EMPTY),
            ("only spaces: read back as empty", "   ", main, se.PORT_ONLY_SPACES),
            ("port that reads as a comment", "#COM1:", main, se.PORT_COMMENT),
            ("line break", "COM1:\r\nx", main, se.PORT_CONTROL_CHARACTER),
            ("tab", "COM\t1:", main, se.PORT_CONTROL_CHARACTER),
            ("delete character", "COM1:\x7f", main, se.PORT_CONTROL_CHARACTER),
            ("shortcut port with a space", "COM 1:", shortcut, se.PORT_WITH_SPACE),
            ("shortcut port with a line break", "COM1:\n", shortcut, se.PORT_CONTROL_CHARACTER),
            (
                "shortcut port with a carriage return",
                "COM1:\r0",
                shortcut,
                se.PORT_CONTROL_CHARACTER,
            ),
            (
                "shortcut port with another control character",
                "\x1bCOM1:",
                shortcut,
                se.PORT_CONTROL_CHARACTER,
            ),
        ]
        for legend, port, item, warning in cases:
            with self.subTest(legend):
                wd.set_text(editor.hwnd, PORT, port)
                self.assertEqual(port, wd.text(editor.hwnd, PORT), "the box holds the port")
                editor.choose_save(item)
                box = self.expect_box(se.ERROR_CAPTION, warning)
                self.assertEqual(
                    [editor.hwnd], [w.hwnd for w in editor.dialogs()], "no name dialog"
                )
                wd.answer(box)
                self.assertEqual(old, se.read_bytes(self.settings_path()))
                self.assertEqual(shortcuts, sorted(os.listdir(se.programs_folder())))

    def test_failed_saves_keep_the_old_file_and_say_so(self):
        old = se.settings_bytes("COM1:", "s", True, False, False, True)
        with open(self.settings_path(), "wb") as f:
            f.write(old)
        editor = self.editor()
        # A character that the code page cannot hold fails the save as a whole.
        wd.set_text(editor.hwnd, PORT, "COM1:\u0416")
        editor.choose_save(se.MAIN_CONFIG_ITEM)
        wd.answer(self.expect_box(se.ERROR_CAPTION, se.SETTINGS_NOT_SAVED))
        self.assertEqual(old, se.read_bytes(self.settings_path()))
        self.assertEqual([], se.leftovers(e2e.env().bin))

        # A "settings.ini" that cannot be replaced (here a folder) stays as it is.
        folder = self.install_copy()
        os.mkdir(self.settings_path(folder))
        editor = self.editor(folder=folder)
        self.assertEqual(DEFAULTS, editor.values())
        editor.choose_save(se.MAIN_CONFIG_ITEM)
        wd.answer(self.expect_box(se.ERROR_CAPTION, se.SETTINGS_NOT_SAVED))
        self.assertTrue(os.path.isdir(self.settings_path(folder)))
        self.assertEqual([], se.leftovers(folder))


class ShortcutTests(se.EditorTestCase):
    NAME = "Gondrel e2e"

    def setUp(self):
        super().setUp()
        self.path = self.remove_shortcut_later(self.NAME)
        if os.path.exists(self.path):
            os.remove(self.path)
        self.target = se.windows_path(os.path.join(e2e.env().bin, "Gondrel.exe"))

    def enter_name(self, editor, dialog, name):
        """Types the name and presses the Ok soft key."""
        wd.set_text(dialog, NAME, name)
        editor.press("F2", dialog)

    def test_new_name_existing_name_and_cancel(self):
        editor = self.editor()
        dialog = editor.open_name_dialog()
        children = se.children_by_id(dialog)
        self.assertEqual(
            (SETTINGS.string("IDS_ENTER_SHORTCUT_NAME"), ""),
            (children[NAME_LABEL].text, children[NAME].text),
        )
        # Ok without a name: the warning, and the dialog stays.
        editor.press("F2", dialog)
        wd.answer(self.expect_box(se.ERROR_CAPTION, se.INVALID_NAME))
        self.assertTrue(wd.exists(dialog))
        # A new name: the shortcut with the shown values.
        self.enter_name(editor, dialog, self.NAME)
        box = self.expect_box(se.OK_CAPTION, se.SHORTCUT_SAVED)
        first = se.shortcut_bytes(self.target, "API", "n", True, False, False, False)
        self.assertEqual(first, se.read_bytes(self.path))
        wd.answer(box)
        wd.wait_gone(dialog)

        # The same name again with other values: No keeps the dialog and the file, Yes
        # replaces the file.
        wd.click(editor.hwnd, BLUETOOTH)
        wd.select(editor.hwnd, MAP_TYPE, 3)
        dialog = editor.open_name_dialog()
        self.enter_name(editor, dialog, self.NAME)
        wd.answer(self.expect_box(se.QUESTION_CAPTION, se.SHORTCUT_EXISTS), "NO")
        self.assertEqual(self.NAME, wd.text(dialog, NAME))
        self.assertEqual(first, se.read_bytes(self.path))
        editor.press("F2", dialog)
        wd.answer(self.expect_box(se.QUESTION_CAPTION, se.SHORTCUT_EXISTS), "YES")
        wd.answer(self.expect_box(se.OK_CAPTION, se.SHORTCUT_SAVED))
        second = se.shortcut_bytes(self.target, "API", "p", True, True, False, False)
        self.assertEqual(second, se.read_bytes(self.path))
        # The length before "#" follows the target only.
        self.assertEqual(first.split(b"#")[0], second.split(b"#")[0])

        # Cancel after that writes nothing and shows nothing: the next box is the one of
        # the next command.
        other = self.remove_shortcut_later("Gondrel e2e other")
        dialog = editor.open_name_dialog()
        wd.set_text(dialog, NAME, "Gondrel e2e other")
        editor.press("F1", dialog)
        wd.wait_gone(dialog)
        editor.choose_save(se.MAIN_CONFIG_ITEM)
        box = self.expect_box(se.OK_CAPTION, se.CONFIG_SAVED)
        self.assertEqual(
            [box.hwnd], [w.hwnd for w in wd.windows(cls="#32770") if w.pid == editor.pid]
        )
        wd.answer(box)
        self.assertFalse(os.path.exists(other))
        self.assertEqual(second, se.read_bytes(self.path))

    def test_names_that_are_no_plain_file_name_are_refused(self):
        folder = se.windows_path(se.programs_folder())
        longest = 263 - len(folder) - len("\\.lnk")
        editor = self.editor()
        dialog = editor.open_name_dialog()
        before = sorted(os.listdir(se.programs_folder()))
        cases = [
            ("backslash", "a\\b"),
            ("slash", "a/b"),
            ("colon", "C:x"),
            ("star", "a*"),
            ("question mark", "a?"),
            ("quotation mark", 'a"b'),
            ("angle brackets", "<a>"),
            ("bar", "a|b"),
            ("tab", "a\tb"),
            ("dot", "."),
            ("dot dot", ".."),
            ("device", "CON"),
            ("device in lower case with extension", "lpt9.txt"),
            ("serial device", "com1"),
            ("path too long", "x" * (longest + 1)),
        ]
        for legend, name in cases:
            with self.subTest(legend):
                self.enter_name(editor, dialog, name)
                wd.answer(self.expect_box(se.ERROR_CAPTION, se.INVALID_NAME))
                self.assertTrue(wd.exists(dialog))
        self.assertEqual(before, sorted(os.listdir(se.programs_folder())))
        # The longest name that fits is taken.
        path = self.remove_shortcut_later("x" * longest)
        self.enter_name(editor, dialog, "x" * longest)
        wd.answer(self.expect_box(se.OK_CAPTION, se.SHORTCUT_SAVED))
        self.assertTrue(os.path.isfile(path))

    def test_done_acts_as_ok_on_a_pocket_pc_only(self):
        name_bar = [SETTINGS.string("IDS_CANCEL"), SETTINGS.string("IDS_OK")]
        cases = [
            ("Pocket PC", "", name_bar + ["Done"], (240, 320)),
            ("Smartphone", "Smartphone", name_bar, (176, 220)),
        ]
        for legend, platform, bar, screen in cases:
            with self.subTest(legend):
                editor = self.editor(platform)
                dialog = editor.open_name_dialog()
                self.assertEqual(bar, editor.menu_bar(dialog))
                # Full screen: it covers the screen and the editor below it.
                window, below = editor.geometry(dialog)[0], editor.geometry()[0]
                self.assertEqual((0, 0), window[3:5])
                self.assertGreaterEqual(window[5], max(screen[0], below[5]))
                self.assertGreaterEqual(window[6], max(screen[1], below[6]))
                if "Done" in bar:
                    wd.set_text(dialog, NAME, self.NAME)
                    editor.press_bar_item(dialog, bar.index("Done"))
                    wd.answer(self.expect_box(se.OK_CAPTION, se.SHORTCUT_SAVED))
                    self.assertTrue(os.path.isfile(self.path))

    def test_back_key_erases_in_the_name_field(self):
        editor = self.editor("Smartphone")
        dialog = editor.open_name_dialog()
        wd.set_text(dialog, NAME, "abc")
        editor.press("END", dialog)
        editor.press("BACK", dialog)
        wd.wait_text(dialog, NAME, "ab")

    def test_failed_menu_bar_of_the_name_dialog_says_so_without_an_icon(self):
        # A copy of the editor whose name-dialog menu bar resource claims a third soft key
        # that it does not hold, so that creating the bar fails.
        folder = self.install_copy()
        program = os.path.join(folder, "settings.exe")
        i_imagenone, tbstate_enabled, tbstyle_autosize, nomenu = 0xFFFE, 0x04, 0x10, 0xFFFF

        def key(command, text):
            return [
                i_imagenone,
                SETTINGS.id(command),
                tbstate_enabled,
                tbstyle_autosize,
                SETTINGS.id(text),
                0,
                nomenu,
            ]

        words = (
            [SETTINGS.id("IDM_SHORTCUT_NAME"), 2]
            + key("IDM_NAME_CANCEL", "IDS_CANCEL")
            + key("IDM_NAME_OK", "IDS_OK")
        )
        bar = struct.pack("<16H", *words)
        data = se.read_bytes(program)
        self.assertEqual(1, data.count(bar), "the name dialog's menu bar resource")
        with open(program, "wb") as f:
            f.write(data.replace(bar, struct.pack("<16H", words[0], 3, *words[2:])))
        shortcuts = sorted(os.listdir(se.programs_folder()))
        editor = self.editor(folder=folder)
        editor.choose_save(se.SHORTCUT_ITEM)
        box = self.expect_box(se.ERROR_CAPTION, se.MENUBAR_FAILED)
        self.assertEqual(0, wd.message_box_icon(box), "an OK button only")
        wd.answer(box)
        e2e.wait_until(
            lambda: [w.hwnd for w in editor.dialogs()] == [editor.hwnd],
            what="the name dialog to close",
        )
        self.assertEqual(shortcuts, sorted(os.listdir(se.programs_folder())))
        # The editor goes on, and its warnings keep their icon.
        wd.set_text(editor.hwnd, PORT, "COM 1:")
        editor.choose_save(se.SHORTCUT_ITEM)
        box = self.expect_box(se.ERROR_CAPTION, se.PORT_WITH_SPACE)
        self.assertNotEqual(0, wd.message_box_icon(box), "the warning icon")
        wd.answer(box)

    def test_shortcut_failures_write_nothing_and_say_so(self):
        editor = self.editor()
        # A shortcut file that cannot be replaced (here a folder).
        os.mkdir(self.path)
        self.addCleanup(lambda: os.path.isdir(self.path) and os.rmdir(self.path))
        dialog = editor.open_name_dialog()
        self.enter_name(editor, dialog, self.NAME)
        wd.answer(self.expect_box(se.ERROR_CAPTION, se.SHORTCUT_NOT_SAVED))
        self.assertTrue(os.path.isdir(self.path))
        self.assertEqual([], se.leftovers(se.programs_folder()))
        os.rmdir(self.path)

        # No programs folder: an error, the dialog ends, nothing is created.
        programs = se.programs_folder()
        shutil.move(programs, programs + ".away")
        self.addCleanup(
            lambda: os.path.isdir(programs + ".away") and shutil.move(programs + ".away", programs)
        )
        dialog = editor.open_name_dialog()
        self.enter_name(editor, dialog, self.NAME)
        wd.answer(self.expect_box(se.ERROR_CAPTION, se.NO_PROGRAMS_FOLDER))
        wd.wait_gone(dialog)
        self.assertFalse(os.path.exists(programs))


if __name__ == "__main__":
    e2e.main()
