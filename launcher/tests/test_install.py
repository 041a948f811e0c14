"""make install's last word, without Wine: when the commands' folder is not on PATH, it says
what to do. A package-style install (DESTDIR) of a made-up build tree prepares no prefix,
so it runs here in a moment."""
import os
import shutil
import subprocess
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
INSTALL_TOOL = os.path.join(REPO, "tools", "install.sh")
PROGRAMS = (
    "bin/gondrel.exe",
    "bin/settings.exe",
    "bin/gpsapi.dll",
    "bin/BTHUTIL.dll",
    "bin/bttray.exe",
    "bin/map-host.txt",
    "contract.json",
    "tools/windriver.exe",
    "tools/shortcut-launch.exe",
)


class PathAdviceTests(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)
        self.tree = os.path.join(self.folder, "tree")
        for name in PROGRAMS:
            os.makedirs(os.path.dirname(os.path.join(self.tree, name)), exist_ok=True)
            open(os.path.join(self.tree, name), "wb").close()
        self.home = os.path.join(self.folder, "home")

    def install(self, prefix, path):
        env = dict(os.environ, HOME=self.home, PATH=path, DESTDIR=os.path.join(self.folder, "dest"))
        result = subprocess.run(
            ["sh", INSTALL_TOOL, self.tree, prefix],
            env=env,
            capture_output=True,
            text=True,
            timeout=60,
        )
        self.assertEqual(0, result.returncode, result.stderr)
        return result.stdout

    def test_what_to_do_when_the_commands_are_not_on_path(self):
        local = os.path.join(self.home, ".local")
        other = os.path.join(self.folder, "opt")
        cases = [
            (
                "~/.local",
                local,
                "/usr/bin:/bin",
                [
                    "is not on your PATH yet",
                    "log in again",
                    "Debian's ~/.profile adds " "~/.local/bin",
                    'export PATH="$HOME/.local/bin:$PATH"',
                ],
            ),
            (
                "another prefix",
                other,
                "/usr/bin:/bin",
                [f'export PATH="{other}/bin:$PATH"', "~/.profile"],
            ),
            ("already on PATH", local, f"{local}/bin:/usr/bin:/bin", []),
        ]
        for legend, prefix, path, words in cases:
            with self.subTest(legend):
                said = self.install(prefix, path)
                if not words:
                    self.assertNotIn("PATH", said)
                for word in words:
                    self.assertIn(word, said)


if __name__ == "__main__":
    unittest.main()
