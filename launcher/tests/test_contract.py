"""The contract data the build writes (contract.json, by contract_dump from the id headers and
the compiled resource scripts) and its reader: every name the Python side looks up is in it,
texts come out exactly as the resource scripts write them, and a missing, foreign or stale
file is refused with a message that says what to do."""
import json
import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest

from gondrel_launcher import contract

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))

# The Python (and shell) that looks names up: the launcher, the e2e tests, the tools.
USER_FOLDERS = ("launcher/gondrel_launcher", "launcher/tests", "tests/e2e", "tools")
PROGRAM = r'(?:GONDREL|SETTINGS|CE_SHELL|resources\(["\'](?:gondrel|settings)["\']\))'
LOOKUP = re.compile(PROGRAM + r"\.(id|string|caption|window_class|control_text)\(([^()]*)\)")
RECEIVERS = {"GONDREL": "gondrel", "SETTINGS": "settings"}
SHELL_LOOKUP = re.compile(r"\bcontract (gondrel|settings) (id|string) (\w+)")
CONSTANT = re.compile(r'\["(k[A-Z]\w*)"\]')
with open(os.path.join(REPO, "resources", "version.h"), encoding="utf-8") as f:
    VERSION = re.search(r'GONDREL_VERSION_TEXT "([^"]+)"', f.read()).group(1)


def user_files():
    for folder in USER_FOLDERS:
        for root, _, names in os.walk(os.path.join(REPO, folder)):
            for name in names:
                if name.endswith((".py", ".sh")) and name != "test_contract.py":
                    yield os.path.join(root, name)


def lookups():
    """(file, program, kind, literal names) of every lookup with literal names."""
    for file_path in user_files():
        with open(file_path, encoding="utf-8") as f:
            text = f.read()
        for match in LOOKUP.finditer(text):
            receiver = match.group(0).split(".")[0]
            program = RECEIVERS.get(receiver) or ("ce_shell" if receiver == "CE_SHELL" else None)
            program = program or re.search(r"gondrel|settings", receiver).group(0)
            names = re.findall(r'^\s*"(\w+)"\s*$', match.group(2).replace(",", "\n"), re.M)
            if names and len(names) == len(match.group(2).split(",")):
                yield file_path, program, match.group(1), names
        for program, kind, name in SHELL_LOOKUP.findall(text):
            yield file_path, program, kind, [name]


class TheBuiltData(unittest.TestCase):
    def test_every_name_the_python_side_looks_up_is_there(self):
        found = list(lookups())
        self.assertGreater(len(found), 40)  # the scan still sees the lookups
        for file_path, program, kind, names in found:
            with self.subTest(f"{os.path.relpath(file_path, REPO)}: {kind}{tuple(names)}"):
                read = contract.ce_shell() if program == "ce_shell" else contract.resources(program)
                value = getattr(read, kind)(*names)
                if kind in ("string", "control_text"):
                    self.assertIsInstance(value, str)

    def test_every_header_constant_the_python_side_uses_is_there(self):
        shared = {**contract.tray_names(), **contract.radio_store(), **contract.sharing_retry()}
        for file_path in user_files():
            with open(file_path, encoding="utf-8") as f:
                for name in CONSTANT.findall(f.read()):
                    with self.subTest(f"{os.path.relpath(file_path, REPO)}: {name}"):
                        self.assertIn(name, shared)

    def test_texts_and_names_as_written(self):
        gondrel, settings = contract.resources("gondrel"), contract.resources("settings")
        cases = [
            (
                gondrel.string("IDS_COORDINATES_COPIED"),
                "Coordinates copied in your clipboard succefully!",
            ),
            (gondrel.control_text("IDD_STATUS", "IDC_VERSION"), f"Gondrel {VERSION}"),
            (gondrel.control_text("IDD_STATUS", "IDC_STATUS_LINE"), ""),
            (gondrel.caption("IDD_STATUS"), ""),
            (gondrel.window_class("IDD_STATUS"), None),
            (
                settings.control_text("IDD_EDITOR_SMARTPHONE", "IDC_ABOUT"),
                f"Gondrel {VERSION} settings",
            ),
            (settings.window_class("IDD_SHORTCUT_NAME").lower(), "dialog"),
            (contract.ce_shell().id("CEMB_PRESSITEM"), 0x0400 + 500),
            (contract.radio_store()["kRadioModeKey"], "Software\\Gondrel\\Bluetooth"),
            (contract.tray_names()["kTrayRadioOff"], 4),
        ]
        for found, expected in cases:
            with self.subTest(expected):
                self.assertEqual(expected, found)

    def test_what_is_not_there_is_named(self):
        gondrel = contract.resources("gondrel")
        cases = [
            (lambda: gondrel.id("IDC_GONE"), "no id IDC_GONE"),
            (lambda: gondrel.string("IDC_STOP"), "IDC_STOP is not in the string table"),
            (lambda: gondrel.control_text("IDD_STATUS", "IDC_LAMP"), "no control IDC_LAMP"),
            (lambda: gondrel.caption("IDC_STOP"), "no dialog IDC_STOP"),
        ]
        for call, message in cases:
            with self.subTest(message):
                with self.assertRaisesRegex(contract.ContractError, message):
                    call()


def run_dump(output, gondrel_res, settings_res, *sources):
    return subprocess.run(
        [os.environ["GONDREL_CONTRACT_DUMP"], output, gondrel_res, settings_res, *sources],
        capture_output=True,
        text=True,
    )


# Resource scripts of both programs' ids with what the real ones may come to hold: quotes,
# escapes, letters beyond ASCII and beyond 16 bits, an extended dialog with a picture, and a
# template without font or class.
FIXTURE_RC = r'''#include <windows.h>
#include "gondrel_ids.h"
IDB_LAMP_OFF BITMAP "lamp_off.bmp"
IDD_STATUS DIALOGEX 0, 0, 120, 30
STYLE WS_POPUP | WS_CAPTION | DS_SETFONT
CAPTION "Say ""hi"""
CLASS "Dialog"
FONT 8, "MS Shell Dlg", 400, 0, 1
BEGIN
    CONTROL IDB_LAMP_OFF, IDC_LAMP, "Static", SS_BITMAP, 107, 1, 12, 11
    PUSHBUTTON L"Caf\x00e9 \x20ac", IDC_STOP, 86, 15, 33, 14
    LTEXT "Gondrel " "9.9", IDC_VERSION, 1, 21, 52, 8
    EDITTEXT IDC_STATUS_LINE, 1, 3, 96, 8
END
STRINGTABLE
BEGIN
    IDS_CONNECTING L"Tab\there, ""quoted"", back\\slash"
    IDS_SAVING L"Line\nbreak \xd83d\xde00"
    IDS_SUCCESS_CAPTION "Gondrel"
END
'''
FIXTURE_SETTINGS_RC = r"""#include <windows.h>
#include "settings_ids.h"
IDD_SHORTCUT_NAME DIALOG 0, 0, 123, 71
STYLE WS_POPUP
BEGIN
    CONTROL "Name:", IDC_SHORTCUT_NAME_LABEL, "Static", WS_CHILD, 15, 14, 90, 8
END
"""


class TheGenerator(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.folder = folder.name
        shutil.copy(os.path.join(REPO, "resources", "lamp_off.bmp"), self.folder)
        self.gondrel_res = self.compile("gondrel", FIXTURE_RC)
        self.settings_res = self.compile("settings", FIXTURE_SETTINGS_RC)
        self.output = os.path.join(self.folder, "contract.json")

    def compile(self, name, script):
        rc, res = (os.path.join(self.folder, f"{name}{ext}") for ext in (".rc", ".res"))
        with open(rc, "w", encoding="utf-8") as f:
            f.write(script)
        subprocess.run(
            [os.environ["GONDREL_WINDRES"], "-O", "res", "-I", os.path.join(REPO, "resources")]
            + ["-i", rc, "-o", res],
            check=True,
            cwd=self.folder,
        )
        return res

    def test_texts_come_out_exactly(self):
        result = run_dump(self.output, self.gondrel_res, self.settings_res, self.gondrel_res)
        self.assertEqual(0, result.returncode, result.stderr)
        data = contract.load(self.output)
        gondrel = contract.Resources(data["gondrel"], "fixture")
        settings = contract.Resources(data["settings"], "fixture")
        cases = [
            (gondrel.string("IDS_CONNECTING"), 'Tab\there, "quoted", back\\slash'),
            (gondrel.string("IDS_SAVING"), "Line\nbreak \U0001f600"),
            (gondrel.caption("IDD_STATUS"), 'Say "hi"'),
            (gondrel.window_class("IDD_STATUS").lower(), "dialog"),
            (gondrel.control_text("IDD_STATUS", "IDC_STOP"), "Caf\u00e9 \u20ac"),
            (gondrel.control_text("IDD_STATUS", "IDC_VERSION"), "Gondrel 9.9"),
            (gondrel.control_text("IDD_STATUS", "IDC_STATUS_LINE"), ""),
            (settings.control_text("IDD_SHORTCUT_NAME", "IDC_SHORTCUT_NAME_LABEL"), "Name:"),
            (settings.window_class("IDD_SHORTCUT_NAME"), None),
            (data["sources"], [self.gondrel_res]),
        ]
        for found, expected in cases:
            with self.subTest(repr(expected)):
                self.assertEqual(expected, found)
        with self.assertRaisesRegex(contract.ContractError, "no control IDC_LAMP"):
            gondrel.control_text("IDD_STATUS", "IDC_LAMP")  # a picture has no text
        with self.assertRaisesRegex(contract.ContractError, "IDS_STOP is not in the string table"):
            gondrel.string("IDS_STOP")

    def test_a_cut_resource_file_is_refused_and_the_old_data_kept(self):
        with open(self.output, "w") as f:
            f.write("old")
        with open(self.gondrel_res, "rb") as f:
            whole = f.read()
        cases = [
            ("cut", whole[: len(whole) - 40], "not a resource file|is cut short"),
            ("empty", b"", "is empty"),
            ("missing", None, "cannot be read"),
        ]
        for name, content, message in cases:
            with self.subTest(name):
                broken = os.path.join(self.folder, f"{name}.res")
                if content is not None:
                    with open(broken, "wb") as f:
                        f.write(content)
                result = run_dump(self.output, broken, self.settings_res)
                self.assertEqual(1, result.returncode)
                self.assertRegex(result.stderr, f"{re.escape(broken)}: ({message})")
                with open(self.output) as f:
                    self.assertEqual("old", f.read())


class TheReader(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.folder = folder.name
        self.output = os.path.join(self.folder, "contract.json")
        self.source = os.path.join(self.folder, "gondrel_ids.h")
        with open(self.source, "w") as f:
            f.write("#define IDC_STOP 1013\n")

    def write(self, text, age=0):
        with open(self.output, "w") as f:
            f.write(text)
        stat = os.stat(self.source)
        os.utime(self.output, ns=(stat.st_atime_ns, stat.st_mtime_ns + age))

    def test_missing_foreign_and_stale_files_are_refused(self):
        good = {"format": contract.FORMAT, "sources": [self.source]}
        cases = [
            ("missing", None, 1, "contract.json is missing: build Gondrel \\(make\\)"),
            ("not JSON", "{", 1, "is no contract data"),
            ("other format", json.dumps({"format": 0}), 1, "has contract format 0, this"),
            ("older than a source", json.dumps(good), -(10**9), "is older than .*gondrel_ids.h"),
        ]
        for name, text, age, message in cases:
            with self.subTest(name):
                if text is not None:
                    self.write(text, age)
                with self.assertRaisesRegex(contract.ContractError, message):
                    contract.load(self.output)
        self.write(json.dumps(good), 10**9)
        self.assertEqual(good, contract.load(self.output))

    def test_an_installed_copy_is_never_stale(self):
        good = {"format": contract.FORMAT, "sources": [self.source]}
        self.write(json.dumps(good), -(10**9))
        self.assertEqual(good, contract.load(self.output, built=False))
        os.remove(self.output)
        with self.assertRaisesRegex(contract.ContractError, "install Gondrel again"):
            contract.load(self.output, built=False)

    def test_the_launcher_says_so_and_stops(self):
        result = subprocess.run(
            [os.path.join(REPO, "bin", "gondrel"), "--help"],
            env=dict(os.environ, GONDREL_CONTRACT=self.output),
            capture_output=True,
            text=True,
        )
        self.assertEqual(5, result.returncode)  # the programs cannot be used
        self.assertEqual(
            f"gondrel: {self.output} is missing: build Gondrel (make)\n", result.stderr
        )


# A project of the contract rules alone, over a throwaway copy of the files they read.
BUILD_PROJECT = """cmake_minimum_required(VERSION 3.25)
project(contract_check LANGUAGES CXX)
set(GONDREL_VERSION_MAJOR 1)
set(GONDREL_VERSION_MINOR 0)
include(cmake/Contract.cmake)
gondrel_contract_data()
"""
BUILD_FOLDERS = ("cmake", "common", "resources", "platform/ce", "platform/bttray")
BUILD_FOLDERS += ("platform/bthutil", "tools/contract")


class TheBuild(unittest.TestCase):
    """contract.json is written again whenever a file it is made from changes."""

    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.source = os.path.join(folder.name, "src")
        self.build = os.path.join(folder.name, "build")
        for name in BUILD_FOLDERS:
            shutil.copytree(os.path.join(REPO, name), os.path.join(self.source, name))
        with open(os.path.join(self.source, "CMakeLists.txt"), "w") as f:
            f.write(BUILD_PROJECT)
        subprocess.run(
            ["cmake", "-S", self.source, "-B", self.build, "-G", "Ninja"]
            + ["-DCMAKE_CXX_COMPILER=clang++"],
            check=True,
            capture_output=True,
        )
        self.output = os.path.join(self.build, "contract.json")
        self.ninja()

    def ninja(self):
        return subprocess.run(
            ["ninja", "-C", self.build, "contract.json"],
            check=True,
            capture_output=True,
            text=True,
        ).stdout

    def test_every_source_and_an_added_id_or_text(self):
        for source in contract.load(self.output)["sources"]:
            with self.subTest(os.path.relpath(source, self.source)):
                now = time.time_ns()  # newer than the data, older than its next writing
                os.utime(source, ns=(now, now))
                self.assertIn("Writing the contract data", self.ninja())
                contract.load(self.output)  # not stale

        # One edit at a time, each through its own way in: the id list (configure), the
        # script, a header only windres reads, a header only contract_dump is compiled with.
        def gondrel(data):
            return contract.Resources(data["gondrel"], "copy")

        edits = [
            (
                "resources/gondrel_ids.h",
                "",
                "#define IDC_ADDED 4242\n",
                4242,
                lambda data: gondrel(data).id("IDC_ADDED"),
            ),
            (
                "resources/gondrel.rc",
                '"Saving..."',
                '"Saving now..."',
                "Saving now...",
                lambda data: gondrel(data).string("IDS_SAVING"),
            ),
            (
                "resources/version.h",
                '_TEXT "',
                '_TEXT "7.',
                f"Gondrel 7.{VERSION}",
                lambda data: gondrel(data).control_text("IDD_STATUS", "IDC_VERSION"),
            ),
            (
                "platform/bttray/tray_names.h",
                "RadioOn = 1",
                "RadioOn = 3",
                3,
                lambda data: data["tray_names"]["kTrayRadioOn"],
            ),
        ]
        for name, old, new, expected, read in edits:
            with self.subTest(name):
                path = os.path.join(self.source, name)
                with open(path, encoding="utf-8") as f:
                    text = f.read()
                with open(path, "w", encoding="utf-8") as f:
                    f.write(text.replace(old, new) if old else text + new)
                self.ninja()
                self.assertEqual(expected, read(contract.load(self.output)))


class WineSettings(unittest.TestCase):
    def test_shell_and_python_read_the_same_values(self):
        settings = contract.wine_environment()
        self.assertIn("wine_loader", settings)
        script = '. "$1"; ' + "; ".join(f"printf '%s\\n' \"${name}\"" for name in settings)
        shell = subprocess.run(
            ["sh", "-c", script, "sh", contract.path("wine.env", "tools")],
            capture_output=True,
            text=True,
            check=True,
        )
        self.assertEqual(list(settings.values()), shell.stdout.splitlines())


if __name__ == "__main__":
    unittest.main()
