"""The editor's saves where the file cannot be written: a full disk under the programs and
the Start menu folder, and a read-only "settings.ini" or shortcut, for root (the read-only
attribute) and for the file's owner without root's rights. Each time the warning shows,
the old file keeps its bytes and its mode, and no new file is left beside it."""

import os
import shutil
import stat
import subprocess
import sys
import tempfile

import gondrel_e2e as e2e
from gondrel_e2e import wd
import settings_editor as se
from full_disk import FullDisk
from wine_env import REPO

OLD_SETTINGS = se.settings_bytes("COM1:", "s", True, False, False, True)
SHORTCUT_NAME = "Gondrel e2e safe save"
UNPRIVILEGED = 65534  # nobody
# Set in the run that the root run starts as another user: a folder with settings.exe and
# a "settings.ini" of root's that the user cannot open for writing.
FOREIGN_FOLDER = "GONDREL_FOREIGN_FOLDER"


def mode(path):
    return stat.S_IMODE(os.stat(path).st_mode)


class SafeSaveTestCase(se.EditorTestCase):
    def enter(self, context):
        """Enters a context manager for the rest of the test."""
        value = context.__enter__()
        self.addCleanup(context.__exit__, None, None, None)
        return value

    def save_main_config_refused(self, folder, old):
        """Main config from a fresh editor in folder: the warning, and old as it was."""
        path = self.settings_path(folder)
        old_mode = mode(path)
        editor = self.editor(folder=folder)
        wd.set_text(editor.hwnd, se.PORT, "COM7:")
        editor.choose_save(se.MAIN_CONFIG_ITEM)
        wd.answer(self.expect_box(se.ERROR_CAPTION, se.SETTINGS_NOT_SAVED))
        self.assertEqual(old, se.read_bytes(path))
        self.assertEqual(old_mode, mode(path))
        self.assertEqual([], se.leftovers(folder))
        return editor

    def replace_shortcut_refused(self, editor, name, old):
        """ "Shortcut" over the existing shortcut name, Yes: the warning, old as it was."""
        path = se.shortcut_path(name)
        old_mode = mode(path)
        dialog = editor.open_name_dialog()
        wd.set_text(dialog, se.NAME, name)
        editor.press("F2", dialog)
        wd.answer(self.expect_box(se.QUESTION_CAPTION, se.SHORTCUT_EXISTS), "YES")
        wd.answer(self.expect_box(se.ERROR_CAPTION, se.SHORTCUT_NOT_SAVED))
        wd.wait_gone(dialog)
        self.assertEqual(old, se.read_bytes(path))
        self.assertEqual(old_mode, mode(path))
        self.assertEqual([], se.leftovers(se.programs_folder()))

    def old_shortcut(self, name):
        path = self.remove_shortcut_later(name)
        old = se.shortcut_bytes("C:\\old\\Gondrel.exe", "COM2:", "h", False, True, False, True)
        with open(path, "wb") as f:
            f.write(old)
        return path, old


class FullDiskTests(SafeSaveTestCase):
    def test_main_config_on_a_full_disk_keeps_the_old_file(self):
        folder = tempfile.mkdtemp(prefix="full-", dir=e2e.env().scratch)
        self.addCleanup(shutil.rmtree, folder, True)
        disk = self.enter(FullDisk(folder))
        shutil.copy2(os.path.join(e2e.env().bin, "settings.exe"), folder)
        with open(self.settings_path(folder), "wb") as f:
            f.write(OLD_SETTINGS)
        disk.fill()
        self.save_main_config_refused(folder, OLD_SETTINGS)
        self.assertEqual(["settings.exe", "settings.ini"], disk.names())

    def test_shortcut_on_a_full_disk_keeps_the_old_file_and_makes_no_new_one(self):
        disk = self.enter(FullDisk(se.programs_folder()))
        path, old = self.old_shortcut(SHORTCUT_NAME)
        disk.fill()
        editor = self.editor()
        self.replace_shortcut_refused(editor, SHORTCUT_NAME, old)

        # A new name fails the same way, and no file of that name is left.
        dialog = editor.open_name_dialog()
        wd.set_text(dialog, se.NAME, SHORTCUT_NAME + " new")
        editor.press("F2", dialog)
        wd.answer(self.expect_box(se.ERROR_CAPTION, se.SHORTCUT_NOT_SAVED))
        self.assertEqual([os.path.basename(path)], disk.names())


class ReadOnlyTests(SafeSaveTestCase):
    def test_read_only_targets_are_refused_for_root(self):
        # Root may write any file, so only the read-only attribute (mode 444 under Wine)
        # keeps these from being replaced.
        if os.geteuid() != 0:
            self.skipTest("not root: the owner's own case below covers this user")
        self.check_read_only_targets()

    def test_read_only_targets_are_refused_for_their_owner(self):
        if os.geteuid() != 0:
            self.check_read_only_targets()
            foreign = os.environ.get(FOREIGN_FOLDER)
            if foreign:
                with self.subTest("settings.ini of another user"):
                    self.save_main_config_refused(foreign, OLD_SETTINGS)
            return
        self.run_as_unprivileged_user()

    def check_read_only_targets(self):
        path = self.settings_path()
        with open(path, "wb") as f:
            f.write(OLD_SETTINGS)
        os.chmod(path, 0o444)
        editor = self.save_main_config_refused(e2e.env().bin, OLD_SETTINGS)

        shortcut, old = self.old_shortcut(SHORTCUT_NAME)
        os.chmod(shortcut, 0o444)
        self.replace_shortcut_refused(editor, SHORTCUT_NAME, old)

    def run_as_unprivileged_user(self):
        """Runs this test again as an unprivileged user, in a Wine prefix of that user's
        own (Wine runs only in a prefix that its user owns), with the programs in a folder
        of that user's."""
        if shutil.which("setpriv") is None:
            self.skipTest("setpriv is missing: cannot run as another user")
        as_user = [
            "setpriv",
            "--reuid=%d" % UNPRIVILEGED,
            "--regid=%d" % UNPRIVILEGED,
            "--clear-groups",
            "--",
        ]
        this_file = os.path.abspath(__file__)
        readable = "open(%r).close()" % this_file
        python = next(
            (
                candidate
                for candidate in (sys.executable, "/usr/bin/python3")
                if subprocess.run(
                    as_user + [candidate, "-c", readable], capture_output=True
                ).returncode
                == 0
            ),
            None,
        )
        if python is None:
            self.skipTest("user %d cannot run Python on the tests here" % UNPRIVILEGED)

        home = tempfile.mkdtemp(prefix="gondrel-unprivileged-")
        self.addCleanup(shutil.rmtree, home, True)
        programs = os.path.join(home, "bin")
        foreign = os.path.join(home, "foreign")
        for folder in (programs, foreign):
            os.mkdir(folder)
            shutil.copy2(os.path.join(e2e.env().bin, "settings.exe"), folder)
        for root, folders, files in os.walk(home):
            for name in [root] + [os.path.join(root, n) for n in folders + files]:
                os.chown(name, UNPRIVILEGED, UNPRIVILEGED)
        # Root's own file in the user's folder, which the user may read but not write.
        foreign_settings = os.path.join(foreign, "settings.ini")
        with open(foreign_settings, "wb") as f:
            f.write(OLD_SETTINGS)
        os.chmod(foreign_settings, 0o644)

        prefix = os.path.join(home, "prefix")
        environment = {
            "PATH": os.environ["PATH"],
            "HOME": home,
            "WINEPREFIX": prefix,
            "GONDREL_BIN": programs,
            "GONDREL_TOOLS": e2e.env().tools,
            "GONDREL_WINE_RUN": e2e.env().wine_run,
            "GONDREL_SAMPLES": e2e.env().samples,
            "PYTHONDONTWRITEBYTECODE": "1",
            FOREIGN_FOLDER: foreign,
        }
        prefix_tool = os.path.join(REPO, "tools", "wine-prefix.sh")
        up = subprocess.run(
            as_user + [prefix_tool, "up", prefix],
            env=environment,
            stdin=subprocess.DEVNULL,
            capture_output=True,
            text=True,
            timeout=300,
        )
        if up.returncode != 0:
            self.skipTest("no Wine prefix for an unprivileged user: %s" % up.stderr.strip())
        self.addCleanup(
            subprocess.run,
            as_user + [prefix_tool, "down", prefix],
            env=environment,
            stdin=subprocess.DEVNULL,
            capture_output=True,
        )
        # The output goes to a file: Wine's services must never inherit a pipe.
        with tempfile.TemporaryFile() as output:
            done = subprocess.run(
                as_user
                + [python, this_file, "%s.%s" % (type(self).__name__, self._testMethodName)],
                env=environment,
                cwd=os.path.dirname(this_file),
                stdin=subprocess.DEVNULL,
                stdout=output,
                stderr=subprocess.STDOUT,
                timeout=600,
            )
            output.seek(0)
            report = output.read().decode("utf-8", "replace")
        print(report, file=sys.stderr)
        self.assertEqual(0, done.returncode, "the run as user %d failed" % UNPRIVILEGED)
        self.assertIn(" ... ok", report, "the run as user %d did not run the case" % UNPRIVILEGED)
        self.assertEqual(OLD_SETTINGS, se.read_bytes(foreign_settings))


if __name__ == "__main__":
    e2e.main()
