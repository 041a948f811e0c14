"""bin/gondrel as a Linux user runs it, on an X display (Xvfb) with Wine's x11 driver, and
headless: a replayed recording, a receiver on a pseudo-terminal and a gpsd each give the
position of the recording; the copied text stays pasteable after Wine is gone; the usual
faults end with a message and their exit code.

The launcher works in the tree's prefix (GONDREL_PREFIX), which it switches to the x11
driver and maps COM ports in; the class puts the prefix back as the other tests expect it:
null driver, no Ports mapping, a persistent server."""
import os
import pwd
import re
import shutil
import subprocess
import tempfile
import time
import unittest

import gondrel_e2e as e2e
from gondrel_e2e import nmea_expect as expect
from gondrel_e2e import wd
import prefix_reset
from prefix_reset import WINE_PREFIX_TOOL
from private_gpsd import free_port, start_gpsfake, stop_process_group
from desktop_session import Desktop
from receiver_pty import Receiver
import settings_editor as se
from wine_env import REPO
from gondrel_launcher import settings

LAUNCHER = os.path.join(REPO, "bin", "gondrel")
SETTINGS_LAUNCHER = os.path.join(REPO, "bin", "gondrel-settings")
INSTALL_TOOL = os.path.join(REPO, "tools", "install.sh")
REPLAY_TOOL = os.path.join(REPO, "tools", "nmea_replay.py")
RUN_SECONDS = 180  # a generous bound for one launcher run, a prefix restart included
LINK = re.compile(r"lat=(-?[0-9.]+)&lon=(-?[0-9.]+)")


def recording_fixes(name, verify=True):
    """Every acceptable position that the recording's record passes through: the launcher
    replays it in a loop, so Gondrel may take any of them."""
    record, fixes = expect.Record(), []
    for line in expect.read_lines(e2e.sample(name)):
        for sentence in expect.SENTENCE.findall(line):
            record.feed(sentence)
        if record.acceptable(verify):
            fixes.append(record.position())
    assert fixes, name + " gives no fix"
    return fixes


class Launcher:
    """One run of bin/gondrel (or another launcher) in the background; its output through
    pipes, as a user's `gondrel ... | something` reads it."""

    def __init__(self, args, env, launcher=LAUNCHER):
        # A later --timeout among args wins over this bound.
        bound = ["--timeout", "120"] if launcher.endswith("gondrel") else []
        wd.stop_driver()  # the driver runs again once gondrel.exe does (wait_for_program)
        self.process = subprocess.Popen(
            [launcher] + bound + list(args),
            stdin=subprocess.DEVNULL,
            stdout=subprocess.PIPE,
            stderr=subprocess.PIPE,
            env=env,
        )

    def finish(self):
        """(exit code, stdout, stderr) once the launcher has ended."""
        try:
            out, err = self.process.communicate(timeout=RUN_SECONDS)
        except subprocess.TimeoutExpired:
            self.process.kill()
            out, err = self.process.communicate()
            raise AssertionError("the launcher did not end; stderr: " + err.decode()[-800:])
        return self.process.returncode, out.decode("utf-8"), err.decode("utf-8")


class LauncherDesktopCase(unittest.TestCase):
    """Launcher runs on a desktop of the class's own or headless, in the tree's prefix, which
    is put back afterwards; receivers on pseudo-terminals in a folder of the class's."""

    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop()
        cls.display = cls.desktop.display
        cls.folder = tempfile.mkdtemp(dir=e2e.env().scratch)

    @classmethod
    def tearDownClass(cls):
        prefix_reset.after_launcher()
        cls.desktop.close()
        shutil.rmtree(cls.folder, ignore_errors=True)

    def setUp(self):
        e2e.remove_settings()

    def environment(self, display=True):
        """The launcher's environment: on this desktop (True), headless (False), or on the
        X display that `display` names."""
        env = dict(
            os.environ,
            GONDREL_PREFIX=e2e.env().prefix,
            GONDREL_PROGRAMS=e2e.env().bin,
            GONDREL_GPSD=f"127.0.0.1:{free_port()}",
        )  # a system gpsd is not ours
        if display is not True:
            env.pop("DISPLAY")
        if isinstance(display, str):
            env["DISPLAY"] = display
        return env

    def start(self, *args, display=True, launcher=LAUNCHER):
        return Launcher(args, self.environment(display), launcher)

    def receiver(self):
        folder = tempfile.mkdtemp(dir=self.folder)
        receiver = Receiver(folder)
        self.addCleanup(receiver.close)
        return receiver

    def run_answered(self, *args):
        """Runs the launcher with a window and answers Gondrel's message box as the user
        would; (exit code, stdout, stderr, the box's text)."""
        launcher = self.start(*args)
        try:
            box = self.wait_for_box(launcher)
            wd.answer(box)
        finally:
            code, out, err = launcher.finish()
        return code, out, err, box.text

    def wait_for_box(self, launcher):
        """Gondrel's success box. The window driver runs only once gondrel.exe does: the
        launcher may restart the prefix's server before, and a Wine program of ours
        started meanwhile would keep that server up or start another."""
        self.wait_for_program(launcher, "gondrel.exe")

        def probe():
            if launcher.process.poll() is not None:
                code, out, err = launcher.finish()
                self.fail(f"the launcher ended ({code}) without a box: {out} {err}")
            try:
                code, out = wd.drive(
                    "msgbox", "--title", e2e.SUCCESS_CAPTION, "--timeout", 2000, check=False
                )
            except wd.DriverError:
                return None
            fields = out.rstrip("\n").split("\t")
            if code != wd.OK or len(fields) != 3 or not fields[2]:
                return None  # (a box just being made may have no text yet)
            return wd.MessageBox(fields[0], *map(wd.unescape, fields[1:]))

        return e2e.wait_until(probe, RUN_SECONDS, 0.1, "Gondrel's message box")

    def wait_for_program(self, launcher, program):
        """Waits until the launcher runs `program`: the window driver may run only then
        (see wait_for_box)."""

        def started():
            if launcher.process.poll() is not None:
                code, out, err = launcher.finish()
                self.fail(f"the launcher ended ({code}) before {program} started: {out} {err}")
            pid = launcher.process.pid
            try:
                with open(f"/proc/{pid}/task/{pid}/children") as children:
                    found = children.read().split()
            except OSError:
                return False  # the launcher ended just now: the next look says so
            for child in found:
                try:
                    with open(f"/proc/{child}/cmdline", "rb") as command:
                        if program.encode() in command.read().lower():
                            return True
                except OSError:
                    pass  # the child ended meanwhile (opening or reading its cmdline)
            return False

        e2e.wait_until(started, RUN_SECONDS, 0.1, program + " under the launcher")


class LinuxLauncherTests(LauncherDesktopCase):
    def assertLinkOfOneOf(self, link, fixes, map_type="n", lite=False):
        links = {expect.map_link(e2e.env().map_host, *fix, map_type, lite) for fix in fixes}
        self.assertIn(link, links)

    def test_replay_in_a_window_leaves_the_link_pasteable_after_wine_is_gone(self):
        code, out, err, message = self.run_answered("--replay", e2e.sample("bu353s4.log"))
        self.assertEqual((0, expect.URL_MESSAGE), (code, message), err)
        link = out.strip()
        self.assertLinkOfOneOf(link, recording_fixes("bu353s4.log"))
        # Wine's own selection would die with the prefix's last program: end them all.
        subprocess.run(
            [WINE_PREFIX_TOOL, "down", e2e.env().prefix],
            check=True,
            stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL,
        )
        for selection in ("clipboard", "primary"):  # primary: a middle-click pastes it
            pasted = subprocess.run(
                ["xclip", "-o", "-selection", selection], capture_output=True, timeout=30
            )
            self.assertEqual(link, pasted.stdout.decode("utf-8"), selection)

    def test_an_ok_pressed_the_moment_the_box_exists_never_loses_the_position(self):
        texts = {expect.coordinates_text(*fix) for fix in recording_fixes("bu353s4.log")}
        for attempt in range(20):
            with self.subTest(attempt=attempt):
                launcher = self.start("--replay", e2e.sample("bu353s4.log"), "--coordinates")
                try:
                    self.wait_for_program(launcher, "gondrel.exe")
                    wd.drive(
                        "msgbox",
                        "--title",
                        e2e.SUCCESS_CAPTION,
                        "--timeout",
                        RUN_SECONDS * 1000,
                        "--answer",
                        "OK",
                        timeout=RUN_SECONDS + 30,
                    )
                finally:
                    code, out, err = launcher.finish()
                self.assertEqual(0, code, err)
                self.assertIn(out.strip(), texts)

    def test_device_on_a_pseudo_terminal_in_a_window(self):
        receiver = self.receiver()
        receiver.replay(recording="st-teseo-liv3f.log")
        code, out, err, message = self.run_answered("--device", receiver.port, "--coordinates")
        self.assertEqual((0, expect.COORDINATES_MESSAGE), (code, message), err)
        texts = {expect.coordinates_text(*fix) for fix in recording_fixes("st-teseo-liv3f.log")}
        self.assertIn(out.strip(), texts)

    def test_device_at_another_rate_or_through_a_private_gpsd(self):
        fixes = recording_fixes("bu353s4.log")
        cases = [
            # The feeder sends the recording only while the relay has the line at 9600.
            (
                "--baud auto finds 9600",
                lambda port: ["--gate", f"{port}:9600", "--baud", "9600"],
                ["--baud", "auto"],
                "sends NMEA at 9600 baud",
            ),
            (
                "--via-gpsd reads $GN sentences at 9600",
                lambda port: ["--talker", "GN", "--baud", "9600"],
                ["--via-gpsd"],
                "",
            ),
        ]
        for legend, feed, options, said in cases:
            with self.subTest(legend):
                receiver = self.receiver()
                receiver.replay(*feed(receiver.port), recording="bu353s4.log")
                code, out, err = self.start(
                    "--device", receiver.port, *options, display=False
                ).finish()
                self.assertEqual(0, code, err)
                self.assertIn(said, err)
                match = LINK.search(out)
                self.assertIsNotNone(match, out)
                lat, lon = float(match.group(1)), float(match.group(2))
                self.assertTrue(
                    any(abs(fix[0] - lat) < 2e-6 and abs(fix[1] - lon) < 2e-6 for fix in fixes), out
                )

    def test_a_device_that_goes_away_ends_the_run_with_exit_3(self):
        receiver = self.receiver()
        receiver.replay("--no-fix", recording="bu353s4.log")
        launcher = self.start("--device", receiver.port, display=False)
        self.wait_for_program(launcher, "gondrel.exe")
        receiver.unplug()
        code, out, err = launcher.finish()
        self.assertEqual(3, code, err)
        self.assertIn(f"{receiver.port} went away", err)
        self.assertEqual("", out)

    def test_gpsd_in_a_window(self):
        fake, port = start_gpsfake(e2e.sample("quectel-eg25-g-2.log"))
        self.addCleanup(stop_process_group, fake)
        code, out, err, message = self.run_answered(
            "--gpsd", f"127.0.0.1:{port}", "--map-type", "satellite", "--lite"
        )
        self.assertEqual((0, expect.URL_MESSAGE), (code, message), err)
        link = out.strip()
        match = LINK.search(link)
        self.assertIsNotNone(match, link)
        lat, lon = float(match.group(1)), float(match.group(2))
        self.assertEqual(expect.map_link(e2e.env().map_host, lat, lon, "s", True), link)
        # gpsd works the degrees out itself: the recording's to the last digit or so.
        near = [
            fix
            for fix in recording_fixes("quectel-eg25-g-2.log")
            if abs(fix[0] - lat) < 2e-6 and abs(fix[1] - lon) < 2e-6
        ]
        self.assertTrue(near, link + " is none of the recording's fixes")

    def test_headless_through_a_pipe_prints_and_ends(self):
        # A fresh server: Wine's services start during this run and must not hold the pipe.
        subprocess.run(
            [WINE_PREFIX_TOOL, "down", e2e.env().prefix],
            check=True,
            stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL,
        )
        command = (
            f"'{LAUNCHER}' --timeout 120 --replay "
            f"'{e2e.sample('bu353s4.log')}' --coordinates | cat"
        )
        result = subprocess.run(
            ["sh", "-c", command],
            capture_output=True,
            env=self.environment(display=False),
            timeout=RUN_SECONDS,
        )
        self.assertEqual(0, result.returncode, result.stderr.decode())
        texts = {
            expect.coordinates_text(*fix).encode("utf-8") + b"\n"
            for fix in recording_fixes("bu353s4.log")
        }
        self.assertIn(result.stdout, texts)  # UTF-8: the degree sign as C2 B0

    def test_saved_settings_stay_whatever_the_source(self):
        with e2e.SettingsFile(e2e.settings_lines("COM3:", coordinates=True)):
            code, out, err = self.start(
                "--replay", e2e.sample("cat-ms352.log"), display=False
            ).finish()
            self.assertEqual(0, code, err)
            texts = {expect.coordinates_text(*fix) for fix in recording_fixes("cat-ms352.log")}
            self.assertIn(out.strip(), texts)
            code, out, err = self.start(display=False).finish()  # no source for COM3:
            self.assertEqual(2, code)
            for words in ("COM3:", "--device PATH", "--replay FILE"):
                self.assertIn(words, err)
        # What one "Save" in the editor writes without a change: API, lite on, verify off.
        editor_defaults = e2e.settings_lines("API", lite=True, verify=False)
        with e2e.SettingsFile(editor_defaults):
            code, out, err = self.start(
                "--replay", e2e.sample("cat-ms352.log"), display=False
            ).finish()
            self.assertEqual(0, code, err)
            self.assertLinkOfOneOf(
                out.strip(), recording_fixes("cat-ms352.log", verify=False), lite=True
            )

    def test_shortcut_starts_gondrel_with_its_arguments(self):
        user = pwd.getpwuid(os.getuid()).pw_name
        folder = os.path.join(e2e.env().prefix, "drive_c", "users", user, *settings.PROGRAMS_FOLDER)
        os.makedirs(folder, exist_ok=True)
        target = '"Z:' + os.path.join(e2e.env().bin, "Gondrel.exe").replace("/", "\\") + '"'
        path = os.path.join(folder, "Launcher Test.lnk")
        with open(path, "wb") as file:
            file.write(f"{len(target)}#{target} COM5: h 0 0 0 1".encode("latin-1"))
        self.addCleanup(os.remove, path)
        code, out, err = self.start(
            "--shortcut", "Launcher Test", "--replay", e2e.sample("ch-4701.log"), display=False
        ).finish()
        self.assertEqual(0, code, err)
        self.assertLinkOfOneOf(out.strip(), recording_fixes("ch-4701.log"), "h")

    def test_installed_copy_finds_its_programs_and_keeps_the_saved_settings(self):
        prefix = os.path.join(self.folder, "installed")
        tree = os.path.dirname(e2e.env().bin)
        env = self.environment(display=False)
        del env["GONDREL_PROGRAMS"]
        quiet = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, check=True, env=env)
        subprocess.run([INSTALL_TOOL, tree, prefix], **quiet)
        programs = os.path.join(prefix, "lib", "gondrel")
        e2e.SettingsFile(folder=programs).write(e2e.settings_lines("COM3:", coordinates=True))
        subprocess.run([INSTALL_TOOL, tree, prefix], **quiet)  # an update keeps the file
        # Started through a link elsewhere, as from ~/bin: no GONDREL_PROGRAMS.
        link = os.path.join(self.folder, "gondrel")
        os.symlink(os.path.join(prefix, "bin", "gondrel"), link)
        launcher = Launcher(["--replay", e2e.sample("garmin48.log")], env, link)
        code, out, err = launcher.finish()
        self.assertEqual(0, code, err)
        texts = {expect.coordinates_text(*fix) for fix in recording_fixes("garmin48.log")}
        self.assertIn(out.strip(), texts)
        # GONDREL_PROGRAMS counts for the installed copy too.
        empty = tempfile.mkdtemp(dir=self.folder)
        launcher = Launcher(
            ["--replay", e2e.sample("garmin48.log")], dict(env, GONDREL_PROGRAMS=empty), link
        )
        code, out, err = launcher.finish()
        self.assertEqual(5, code, err)
        self.assertIn(f"GONDREL_PROGRAMS names {empty}, which holds no gondrel.exe", err)

    def test_make_install_prepares_the_prefix_so_the_first_run_is_a_warm_one(self):
        # A prefix of its own: it must not exist before the install.
        wine_prefix = os.path.join(self.folder, "fresh-prefix")
        self.addCleanup(shutil.rmtree, wine_prefix, ignore_errors=True)
        self.addCleanup(
            subprocess.run,
            [WINE_PREFIX_TOOL, "down", wine_prefix],
            stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
        )
        env = dict(self.environment(display=False), GONDREL_PREFIX=wine_prefix)
        del env["GONDREL_PROGRAMS"]
        prefix = os.path.join(self.folder, "installed-fresh")
        installed = subprocess.run(
            [INSTALL_TOOL, os.path.dirname(e2e.env().bin), prefix],
            stdin=subprocess.DEVNULL,
            capture_output=True,
            text=True,
            env=env,
            timeout=600,
        )  # what make install runs
        said = installed.stdout + installed.stderr
        self.assertEqual(0, installed.returncode, said)
        self.assertIn("only this once: about", said)
        self.assertRegex(said, r"\.\.\. [0-9]+ MB so far")  # progress while Wine works
        self.assertIn(f"Gondrel's Wine prefix in {wine_prefix} is ready.", said)
        # Later, as after a log-in: Wine's server is gone. Nothing is set up or restarted.
        subprocess.run(
            [WINE_PREFIX_TOOL, "down", wine_prefix],
            check=True,
            stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL,
        )
        launcher = Launcher(
            ["--replay", e2e.sample("garmin48.log"), "--coordinates"],
            env,
            os.path.join(prefix, "bin", "gondrel"),
        )
        code, out, err = launcher.finish()
        self.assertEqual(0, code, err)
        self.assertNotIn("Setting up", err)
        self.assertNotIn("Restarting Wine", err)

    def test_settings_editor_opens_in_a_window_and_needs_a_display(self):
        launcher = self.start("--layout", "smartphone", launcher=SETTINGS_LAUNCHER)
        try:
            self.wait_for_program(launcher, "settings.exe")
            editor = wd.wait_window(title=se.TITLE, visible=True, timeout=RUN_SECONDS)
            wd.close(editor)
        finally:
            code, out, err = launcher.finish()
        self.assertEqual(0, code, err)
        code, out, err = self.start(display=False, launcher=SETTINGS_LAUNCHER).finish()
        self.assertEqual(2, code)
        self.assertIn("needs a display", err)

    def test_faults_end_with_a_message_and_their_exit_code(self):
        feed, silent = os.openpty()  # a receiver that never says anything
        self.addCleanup(os.close, feed)
        self.addCleanup(os.close, silent)
        cases = [
            ("missing device", ["--device", "/dev/ttyUSB97"], 3, "No such device: /dev/ttyUSB97"),
            ("gpsd not running", ["--gpsd", f"127.0.0.1:{free_port()}"], 4, "gpsd is not running"),
            (
                "no fix before the time-out",
                ["--device", os.ttyname(silent), "--timeout", "3"],
                6,
                "No position",
            ),
            ("no source and no gpsd: the choices", [], 4, "--device PATH (a receiver), --gpsd"),
            (
                "a gpsd host that does not resolve",
                ["--gpsd", "nosuchhost.invalid"],
                4,
                "Cannot find the gpsd host nosuchhost.invalid",
            ),
        ]
        for legend, args, exit_code, words in cases:
            with self.subTest(legend):
                if "--timeout" in args:
                    # Wine set up for a headless run beforehand, so that the time measured is
                    # the wait for a fix, not a restart of Wine for new settings.
                    self.assertEqual(0, self.start("--setup", display=False).finish()[0])
                started = time.monotonic()
                code, out, err = self.start(*args, display=False).finish()
                took = time.monotonic() - started
                self.assertEqual(exit_code, code, err)
                self.assertIn(words, err)
                self.assertNotIn("start it", err if "gpsd host" in words else "")
                self.assertEqual("", out)
                if "--timeout" in args:  # within half a second of the time-out
                    self.assertLess(abs(took - 3), 0.5, err)
        self.assertEqual(
            "", wd.drive("list", "--child", e2e.STOP)[1], "Gondrel still runs after Stop"
        )


if __name__ == "__main__":
    unittest.main()
