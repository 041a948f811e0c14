"""settings.exe as a user meets it: its window in either layout, the soft keys, the shortcut
name dialog, and the files the editor writes.

    editor = settings_editor.Editor(platform="Smartphone")   # waits for its window
    editor.choose_save(settings_editor.MAIN_CONFIG_ITEM)    # "Save" soft key, "Main config"
    box = wd.wait_message_box(settings_editor.OK_CAPTION)

The soft keys are pressed as a user of the desktop stand-in presses them: F1 and F2 (the
Smartphone's soft keys), Backspace for Back; a popup item is chosen with the arrow keys and
Return while the popup is open.
"""

import glob
import os

import gondrel_e2e as e2e
import windriver as wd
from gondrel_launcher import settings
from shared_names import CE_SHELL, SETTINGS
from wine_env import Program, env, run, wait_until

TITLE, DIALOG_CLASS = SETTINGS.string("IDS_TITLE"), SETTINGS.window_class("IDD_EDITOR_POCKETPC")
ERROR_CAPTION = SETTINGS.string("IDS_ERROR_CAPTION")
OK_CAPTION = SETTINGS.string("IDS_CONFIRMATION_CAPTION")
QUESTION_CAPTION = TITLE

# The editor's controls, in template order, and the name dialog's.
(
    PORT,
    ABOUT,
    PORT_LABEL,
    COORDINATES,
    BLUETOOTH,
    MAP_TYPE,
    MAP_LABEL,
    LITE,
    VERIFY,
) = CONTROLS = tuple(
    SETTINGS.id("IDC_" + name)
    for name in (
        "GPS_PORT",
        "ABOUT",
        "GPS_PORT_LABEL",
        "COORDINATES_ONLY",
        "BLUETOOTH",
        "MAP_TYPE",
        "MAP_TYPE_LABEL",
        "LITE_MAP",
        "VERIFY_GPS_DATA",
    )
)
NAME_LABEL, NAME = SETTINGS.id("IDC_SHORTCUT_NAME_LABEL"), SETTINGS.id("IDC_SHORTCUT_NAME")
# The stand-in's hidden menu bar window, whose text describes the bar, and its message that
# presses item wParam.
MENU_BAR = CE_SHELL.id("CE_MENUBAR_CONTROL_ID")
PRESS_ITEM = CE_SHELL.id("CEMB_PRESSITEM")
MAIN_CONFIG_ITEM, SHORTCUT_ITEM = 0, 1  # positions in the "Save" popup

PORTS = ["API"] + ["COM%d:" % n for n in range(1, 10)]
# A bound for a program's first window to appear: seconds on a quiet machine, but Wine starts
# programs slowly while the three trees' tests run at once.
START_SECONDS = 60
MAP_TYPES = [
    SETTINGS.string("IDS_MAP_" + kind) for kind in ("NORMAL", "SATELLITE", "HYBRID", "PHYSICAL")
]
MAP_LETTERS = "nshp"

CONFIG_SAVED = SETTINGS.string("IDS_CONFIG_SAVED")
SHORTCUT_SAVED = SETTINGS.string("IDS_SHORTCUT_SAVED")
INVALID_NAME = SETTINGS.string("IDS_INVALID_SHORTCUT_NAME")
SHORTCUT_EXISTS = SETTINGS.string("IDS_SHORTCUT_EXISTS")
SETTINGS_NOT_SAVED = SETTINGS.string("IDS_SETTINGS_NOT_SAVED")
SHORTCUT_NOT_SAVED = SETTINGS.string("IDS_SHORTCUT_NOT_SAVED")
PORT_EMPTY = SETTINGS.string("IDS_PORT_EMPTY")
PORT_ONLY_SPACES = SETTINGS.string("IDS_PORT_ONLY_SPACES")
PORT_COMMENT = SETTINGS.string("IDS_PORT_COMMENT")
PORT_CONTROL_CHARACTER = SETTINGS.string("IDS_PORT_CONTROL_CHARACTER")
PORT_WITH_SPACE = SETTINGS.string("IDS_PORT_WITH_SPACE")
NO_PROGRAMS_FOLDER = SETTINGS.string("IDS_NO_PROGRAMS_FOLDER")
MENUBAR_FAILED = SETTINGS.string("IDS_MENUBAR_FAILED")


def programs_folder():
    """The Unix path of the Start menu's programs folder of the prefix's user."""
    pattern = os.path.join(env().prefix, "drive_c", "users", "*", *settings.PROGRAMS_FOLDER)
    found = [path for path in glob.glob(pattern) if os.sep + "Public" + os.sep not in path]
    if not found:
        raise AssertionError("no Start menu programs folder in the prefix: %s" % pattern)
    return found[0]


def shortcut_path(name):
    return os.path.join(programs_folder(), name + ".lnk")


def windows_path(unix_path):
    """The path as Windows programs in the prefix see it, as winepath -w gives it: under the
    drive whose folder holds it most closely (C: the prefix's drive_c, Z: the Unix root), read
    from the prefix's dosdevices rather than from a Wine program started for each path."""
    path = os.path.realpath(unix_path)
    devices = os.path.join(env().prefix, "dosdevices")
    drive, root = None, ""
    for name in os.listdir(devices):
        if len(name) != 2 or name[1] != ":":
            continue  # com1, lpt1 and the like
        folder = os.path.realpath(os.path.join(devices, name))
        inside = path == folder or path.startswith(folder.rstrip("/") + "/")
        if inside and len(folder) > len(root):
            drive, root = name.upper(), folder
    if drive is None:
        raise AssertionError(f"no drive of {devices} holds {path}")
    return drive + "\\" + path[len(root) :].strip("/").replace("/", "\\")


def flag(on):
    return "1" if on else "0"


def settings_bytes(port, map_letter, lite, bluetooth, coordinates, verify):
    """The twelve lines the editor writes, in text mode: CR LF after every line."""
    lines = e2e.settings_lines(port, map_letter, lite, bluetooth, coordinates, verify)
    return "".join(line + "\r\n" for line in lines).encode("cp1252")


def shortcut_bytes(target, port, map_letter, lite, bluetooth, coordinates, verify):
    """A shortcut file: the length of the quoted target, "#", the quoted target and the six
    launch arguments, without a line end."""
    arguments = " ".join(
        [port, map_letter, flag(lite), flag(bluetooth), flag(coordinates), flag(verify)]
    )
    return ('%d#"%s" %s' % (len(target) + 2, target, arguments)).encode("cp1252")


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def leftovers(folder):
    """Files that a save left beside its target: the new file written before the swap."""
    return sorted(name for name in os.listdir(folder) if name.lower().endswith(".tmp"))


class Editor:
    """One run of settings.exe from folder (the install directory unless given), with the
    platform type the stand-in reports ("" for none: a Pocket PC)."""

    def __init__(self, platform="", folder=None):
        self.folder = folder or env().bin
        self.program = Program(
            os.path.join(self.folder, "settings.exe"),
            cwd=self.folder,
            extra_env={"GONDREL_PLATFORM": platform},
        )
        try:
            self.hwnd = wd.wait_window(cls=DIALOG_CLASS, title=TITLE, timeout=START_SECONDS)
        except AssertionError as missing:
            ended = "still runs" if self.program.running() else f"ended ({self.program.wait()})"
            raise AssertionError(
                f"{missing}; settings.exe {ended}, saying: {self.program.stderr()[-800:]!r}"
            ) from None
        self.pid = self.dialogs()[0].pid

    def wait_shown(self):
        """Waits until the window shows: the editor has read "settings.ini" by then (its
        window exists, hidden, while it reads the file), so the file is free again."""
        wd.wait_window(cls=DIALOG_CLASS, title=TITLE, visible=True)
        return self

    def close(self):
        """Ends the editor and waits until its windows are gone: a window that outlived its
        process for a moment would make the next editor think one is still running."""
        self.program.close()
        wait_until(
            lambda: not any(w.pid == self.pid for w in self.dialogs()),
            what="the editor's windows to go",
        )

    def exit_code(self, timeout=30):
        return self.program.wait(timeout)

    # What the window shows.

    def dialogs(self):
        """The editor's dialogs, the topmost first."""
        return wd.windows(cls=DIALOG_CLASS, title=TITLE)

    def values(self):
        """(port text, map type selection, lite, bluetooth, coordinates, verify)."""

        def checked(control):
            return wd.state(self.hwnd, control)["checked"] == 1

        return (
            wd.text(self.hwnd, PORT),
            wd.items(self.hwnd, MAP_TYPE)[0],
            checked(LITE),
            checked(BLUETOOTH),
            checked(COORDINATES),
            checked(VERIFY),
        )

    def map_controls_enabled(self):
        return [wd.state(self.hwnd, control)["enabled"] for control in (LITE, MAP_TYPE, MAP_LABEL)]

    def menu_bar(self, hwnd=None):
        """The menu bar's items, a popup as "Text: Item, Item"."""
        return wd.text(hwnd or self.hwnd, MENU_BAR).split("\n")

    def geometry(self, hwnd=None):
        """dlgprobe's records: ("window", style, exstyle, left, top, width, height,
        client width, client height) and ("control", id, class, style, left, top, width,
        height), styles and numbers as integers."""
        code, out, err = run(os.path.join(env().tools, "dlgprobe.exe"), [hwnd or self.hwnd])
        if code != 0:
            raise AssertionError("dlgprobe failed: %s" % err)
        records = []
        for line in out.splitlines():
            fields = line.split("\t")
            if fields[0] == "window":
                records.append(("window",) + tuple(int(f, 0) for f in fields[1:]))
            else:
                records.append(
                    ("control", int(fields[1]), fields[2]) + tuple(int(f, 0) for f in fields[3:])
                )
        return records

    # Input as the user gives it.

    def press(self, key, hwnd=None):
        """BACK, F1 (left soft key), F2 (right soft key), or any key of the window driver."""
        wd.key(hwnd or self.hwnd, key)

    def open_popup(self):
        """Presses the "Save" soft key and waits for its popup; gives the menu bar as it
        reads while the popup is open."""
        self.press("F2")
        wait_until(
            lambda: [w for w in wd.windows(cls="#32768", visible=True) if w.pid == self.pid],
            what="the Save popup",
        )
        return self.menu_bar()

    def choose_save(self, position):
        """Chooses item position of the "Save" popup; gives the bar read while it was open."""
        bar = self.open_popup()
        for _ in range(position + 1):
            self.press("DOWN")
        self.press("RETURN")
        return bar

    def open_name_dialog(self):
        """ "Save", "Shortcut": the handle of the name dialog."""
        self.choose_save(SHORTCUT_ITEM)
        return wait_until(self.name_dialog, what="the shortcut name dialog")

    def name_dialog(self):
        # A modal dialog is shown once its set-up has run: only then is it ready for input.
        others = [w.hwnd for w in self.dialogs() if w.hwnd != self.hwnd and w.visible]
        return others[0] if others else None

    def press_bar_item(self, hwnd, position):
        """Clicks item position of a dialog's menu bar (Done has no key)."""
        wd.message(children_by_id(hwnd)[MENU_BAR].hwnd, PRESS_ITEM, position, 0, post=True)


def children_by_id(hwnd):
    return {child.id: child for child in wd.children(hwnd)}


class EditorTestCase(e2e.E2ETestCase):
    """A test of the editor: its runs, install copies and shortcuts are cleaned up after it."""

    def editor(self, platform="", folder=None):
        """A new editor run. Only one runs at a time: the run this test started before is
        ended first, whether or not the test got as far as ending it."""
        for earlier in getattr(self, "_editors", []):
            earlier.close()
        editor = Editor(platform, folder)
        self._editors = [editor]
        self.addCleanup(editor.close)
        return editor

    def install_copy(self):
        copy = e2e.InstallCopy()
        copy.__enter__()
        self.addCleanup(copy.__exit__, None, None, None)
        return copy.path

    def remove_shortcut_later(self, name):
        path = shortcut_path(name)
        self.addCleanup(lambda: os.path.exists(path) and os.remove(path))
        return path

    def expect_box(self, caption, text):
        box = wd.wait_message_box(caption)
        self.assertEqual(text, box.text)
        return box

    def save_and_confirm(self, editor):
        editor.choose_save(MAIN_CONFIG_ITEM)
        wd.answer(self.expect_box(OK_CAPTION, CONFIG_SAVED))

    def settings_path(self, folder=None):
        return os.path.join(folder or e2e.env().bin, "settings.ini")
