"""The reader of what the programs and their Python drivers share: resource scripts and their
id headers, and the Wine settings that the shell scripts source."""
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

from gondrel_launcher import contract  # noqa: E402

HEADER = """// ids
#pragma once
#define IDD_MAIN 102
#define IDC_PICTURE 0x7F2
#define IDC_LABEL 2013 // trailing comment
#define IDC_NAME 2014
#define IDB_PICTURE 107
#define IDS_QUOTED 110
#define IDS_MADE_OF_PARTS 111
#define IDS_AFTER_COMMA 112
#define PRESS_ITEM (WM_USER + 500)
#define PRODUCT_NAME "Product"
#define PRODUCT_VERSION "9.1"
"""

SCRIPT = r"""#include <windows.h>
#include "fixture_ids.h"
#include "not_here.h"

IDB_PICTURE BITMAP "picture.bmp"

/* A block comment with "a quote" and END in it. */
IDD_MAIN DIALOGEX 0, 0, 120, 30
STYLE WS_POPUP | WS_CAPTION
CAPTION PRODUCT_NAME " " PRODUCT_VERSION
CLASS "Dialog"
FONT 8, "MS Shell Dlg"
BEGIN
    CONTROL IDB_PICTURE, IDC_PICTURE, "Static", SS_BITMAP, 1, 1, 12, 11
    LTEXT "Say ""hi"" now", IDC_LABEL, 1, 3, 96, 8 // not a text: "Nope"
    EDITTEXT IDC_NAME, 1, 21, 52, 8
END

1 VERSIONINFO
FILEVERSION 4, 2, 0, 0
BEGIN
    BLOCK "StringFileInfo"
    BEGIN
        VALUE "ProductName", PRODUCT_NAME
    END
END

STRINGTABLE
BEGIN
    IDS_QUOTED "Tab\there, ""quoted"", back\\slash"
    IDS_MADE_OF_PARTS PRODUCT_NAME " " PRODUCT_VERSION
    IDS_AFTER_COMMA, "Comma form"
END
"""


class ResourceScripts(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.folder = folder.name
        self.write("fixture_ids.h", HEADER)
        self.write("fixture.rc", SCRIPT)
        self.script = os.path.join(folder.name, "fixture.rc")

    def write(self, name, text):
        with open(os.path.join(self.folder, name), "w") as f:
            f.write(text)

    def test_ids_texts_and_dialog_templates(self):
        resources = contract.Resources(self.script)
        self.assertEqual((0x7F2, 2013), (resources.id("IDC_PICTURE"), resources.id("IDC_LABEL")))
        self.assertEqual(0x400 + 500, resources.id("PRESS_ITEM"))
        self.assertEqual('Tab\there, "quoted", back\\slash', resources.string("IDS_QUOTED"))
        self.assertEqual("Product 9.1", resources.string("IDS_MADE_OF_PARTS"))
        self.assertEqual("Comma form", resources.string("IDS_AFTER_COMMA"))
        self.assertEqual("Product 9.1", resources.caption("IDD_MAIN"))
        self.assertEqual("Dialog", resources.window_class("IDD_MAIN"))
        self.assertEqual('Say "hi" now', resources.control_text("IDD_MAIN", "IDC_LABEL"))

    def test_what_is_not_there_is_named(self):
        resources = contract.Resources(self.script)
        cases = [
            (lambda: resources.id("IDC_GONE"), "no id IDC_GONE"),
            (lambda: resources.id("PRODUCT_NAME"), "PRODUCT_NAME is no number"),
            (lambda: resources.string("IDC_LABEL"), "IDC_LABEL is not in the string table"),
            (lambda: resources.control_text("IDD_MAIN", "IDC_PICTURE"), "no control IDC_PICTURE"),
            (lambda: resources.control_text("IDD_MAIN", "IDC_NAME"), "no control IDC_NAME"),
            (lambda: resources.caption("IDC_LABEL"), "no dialog IDC_LABEL"),
        ]
        for call, message in cases:
            with self.subTest(message):
                with self.assertRaisesRegex(contract.ContractError, message):
                    call()

    def test_unknown_name_in_a_text_and_missing_script_are_errors(self):
        self.write("fixture.rc", SCRIPT.replace('PRODUCT_NAME " "', 'PRODUKT_NAME " "'))
        with self.assertRaisesRegex(contract.ContractError, "PRODUKT_NAME is not defined"):
            contract.Resources(self.script)
        with self.assertRaisesRegex(contract.ContractError, "cannot read .*gone.rc"):
            contract.Resources(os.path.join(os.path.dirname(self.script), "gone.rc"))

    def test_the_programs_own_scripts_read(self):
        for program in ("gondrel", "settings"):
            with self.subTest(program):
                resources = contract.resources(program)
                self.assertTrue(resources.string("IDS_ERROR_CAPTION"))
                self.assertTrue(resources._dialogs)


class HeaderConstants(unittest.TestCase):
    def test_texts_with_escapes_and_numbers(self):
        with tempfile.TemporaryDirectory() as folder:
            header = os.path.join(folder, "names.h")
            with open(header, "w", encoding="utf-8") as f:
                f.write(
                    '// kIgnored = L"in a comment";\n'
                    'inline constexpr wchar_t kKey[] = L"Software\\\\A\\\\B";\n'
                    'inline constexpr char kPlain[] = "x\\"y";\n'
                    "inline constexpr std::uint32_t kAnswer = 4;\n"
                )
            self.assertEqual(
                {"kKey": "Software\\A\\B", "kPlain": 'x"y', "kAnswer": 4},
                contract._constants(header),
            )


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
