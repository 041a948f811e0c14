"""The folder each end-to-end file runs in (prefix_copy.py): a copy of a prefix shares only
Wine's own programs with it, and leads its links into itself; a run gets a server of its own,
which is stopped when it ends, and its folder goes when it passed and stays when it failed."""

import os
import shutil
import sys
import tempfile
import unittest

import prefix_copy
from wine_env import wait_until, wineserver_pid


def write(path, text=""):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as file:
        file.write(text)


class CopyTests(unittest.TestCase):
    def test_a_copy_shares_wine_s_programs_only_and_its_links_lead_into_it(self):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        prefix, copy = os.path.join(folder, "prefix"), os.path.join(folder, "copy")
        for name in (
            "system.reg",
            "drive_c/windows/system32/kernel32.dll",
            "drive_c/windows/system32/WINEBOOT.EXE",
            "drive_c/windows/win.ini",
            "drive_c/users/root/Start Menu/Programs/Car.lnk",
            "e2e/scratch.txt",
            "ports/com5",
            "gondrel-serial/com2/port",
        ):
            write(os.path.join(prefix, name), name)
        os.makedirs(os.path.join(prefix, "dosdevices"))
        links = {
            "c:": ("../drive_c", "../drive_c"),
            "z:": ("/", "/"),
            "com1": ("/dev/ttyS0", "/dev/ttyS0"),
            "com5": (os.path.join(prefix, "ports", "com5"), os.path.join(copy, "ports", "com5")),
        }
        for name, (target, _) in links.items():
            os.symlink(target, os.path.join(prefix, "dosdevices", name))
        write(os.path.join(copy, "stale"))  # a copy is made afresh

        prefix_copy.copy_prefix(prefix, copy)

        def same_file(name):
            return os.path.samefile(os.path.join(prefix, name), os.path.join(copy, name))

        shared = {
            "drive_c/windows/system32/kernel32.dll": True,
            "drive_c/windows/system32/WINEBOOT.EXE": True,
            "drive_c/windows/win.ini": False,
            "drive_c/users/root/Start Menu/Programs/Car.lnk": False,
            "system.reg": False,
        }
        for name, expected in shared.items():
            with self.subTest(name):
                self.assertEqual(expected, same_file(name))
                with open(os.path.join(copy, name)) as file:
                    self.assertEqual(name, file.read())
        for name, (_, expected) in links.items():
            with self.subTest(name):
                self.assertEqual(expected, os.readlink(os.path.join(copy, "dosdevices", name)))
        for name in ("e2e", "ports", "gondrel-serial", "stale"):
            with self.subTest(name):
                self.assertFalse(os.path.lexists(os.path.join(copy, name)))


class RunTests(unittest.TestCase):
    """Runs in a copy of the tree's prefix (the fixture `wine` has its server up)."""

    def setUp(self):
        self.prefix = os.path.abspath(os.environ["WINEPREFIX"])
        self.tree = os.path.dirname(self.prefix)
        self.name = f"prefix-copy-test-{os.getpid()}"
        self.folder = os.path.join(self.tree, prefix_copy.RUNS, self.name)
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)

    def run_in_copy(self, exit_code):
        """A command in a run's folder that notes what it was given, then exits."""
        note = os.path.join(tempfile.mkdtemp(), "note")
        self.addCleanup(shutil.rmtree, os.path.dirname(note))
        script = (
            "import os, sys\n"
            f"sys.path.insert(0, {os.path.dirname(os.path.abspath(__file__))!r})\n"
            "from wine_env import wineserver_pid\n"
            f"with open({note!r}, 'w') as f:\n"
            "    f.write('\\n'.join([os.environ['WINEPREFIX'], os.environ['GONDREL_BIN'],\n"
            "        os.environ['GONDREL_TOOLS'], str(wineserver_pid())]))\n"
            f"sys.exit({exit_code})\n"
        )
        code = prefix_copy.run(self.tree, self.name, [sys.executable, "-c", script])
        with open(note) as f:
            return code, f.read().split("\n")

    def test_a_run_has_a_server_of_its_own_and_leaves_a_folder_only_when_it_failed(self):
        for exit_code, kept in ((3, True), (0, False)):
            with self.subTest(exit_code=exit_code):
                code, (prefix, programs, tools, server) = self.run_in_copy(exit_code)
                self.assertEqual(exit_code, code)
                self.assertEqual(os.path.join(self.folder, "wineprefix"), prefix)
                self.assertEqual(os.path.join(self.folder, "bin"), programs)
                self.assertEqual(os.path.join(self.folder, "tools"), tools)
                self.assertNotEqual("None", server)
                self.assertNotEqual(str(wineserver_pid(self.prefix)), server)
                wait_until(lambda: wineserver_pid(prefix) is None, what="the copy's server to end")
                self.assertEqual(kept, os.path.isdir(self.folder))
                if kept:
                    self.assertTrue(os.path.isfile(os.path.join(programs, "gondrel.exe")))


if __name__ == "__main__":
    unittest.main()
