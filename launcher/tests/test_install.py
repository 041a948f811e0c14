"""make install without Wine: the launcher installed from its project file, and the last word,
which says what to do when the commands' folder is not on PATH. A package-style install
(DESTDIR) of a made-up build tree prepares no prefix, so it runs here in a moment."""
import os
import re
import shutil
import subprocess
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
INSTALL_TOOL = os.path.join(REPO, "tools", "install.sh")
# What the installed launcher runs with: none of the tests' import path, which names the tree's
# package.
CLEAN = {name: value for name, value in os.environ.items() if name != "PYTHONPATH"}


def run(command, env=CLEAN, cwd=None):
    return subprocess.run(command, env=env, cwd=cwd, capture_output=True, text=True, timeout=60)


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
        # The installed commands read the contract data as they start: the build's own.
        shutil.copyfile(os.environ["GONDREL_CONTRACT"], os.path.join(self.tree, "contract.json"))
        self.home = os.path.join(self.folder, "home")

    def install(self, prefix, path, destdir=True):
        env = dict(CLEAN, HOME=self.home, PATH=path, GONDREL_NO_SETUP="1")
        if destdir:
            env["DESTDIR"] = os.path.join(self.folder, "dest")
        result = run(["sh", INSTALL_TOOL, self.tree, prefix], env)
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

    def test_the_launcher_is_installed_from_its_project_file_for_where_the_package_goes(self):
        prefix = os.path.join(self.folder, "opt")
        self.install(prefix, "/usr/bin:/bin")
        staged = os.path.join(self.folder, "dest") + prefix
        environment = os.path.join(prefix, "lib", "gondrel", "venv")
        python = os.path.join(staged, "lib", "gondrel", "venv", "bin", "python")
        for command in ("gondrel", "gondrel-settings"):
            with self.subTest(command):
                link = os.path.join(staged, "bin", command)
                self.assertEqual(
                    os.path.join(staged, "lib", "gondrel", "venv", "bin", command),
                    os.path.realpath(link),
                )
                with open(link, encoding="utf-8") as script:
                    self.assertEqual(f"#!{environment}/bin/python\n", script.readline())
                shown = run([python, link, "-h"])
                self.assertEqual(0, shown.returncode, shown.stderr)
                self.assertIn(f"usage: {command} ", shown.stdout)
        with open(os.path.join(REPO, "resources", "version.h"), encoding="utf-8") as header:
            version = re.search(r'GONDREL_VERSION_TEXT "([^"]+)"', header.read()).group(1)
        found = run([python, "-m", "pip", "show", "gondrel-launcher"])
        self.assertIn(f"Version: {version}\n", found.stdout, found.stderr)
        for made in ("build", "gondrel_launcher.egg-info"):
            self.assertFalse(os.path.exists(os.path.join(REPO, "launcher", made)), made)

    def test_the_installed_commands_find_the_installed_programs(self):
        prefix = os.path.join(self.folder, "opt")
        self.install(prefix, "/usr/bin:/bin", destdir=False)
        helper = os.path.join(prefix, "lib", "gondrel", "helpers", "windriver.exe")
        os.remove(helper)
        env = dict(CLEAN, GONDREL_PREFIX=os.path.join(self.folder, "wine"))
        env.pop("GONDREL_PROGRAMS", None)
        ran = run([os.path.join(prefix, "bin", "gondrel"), "--replay", "x.nmea"], env, self.folder)
        self.assertEqual(5, ran.returncode, ran.stderr)
        self.assertIn(f"gondrel: {helper} is missing", ran.stderr)


if __name__ == "__main__":
    unittest.main()
