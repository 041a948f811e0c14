"""bin/gondrel, headless, on the sources whose waits the launcher explains beside Gondrel:
a gpsd with no receiver or whose receiver has no fix, a private gpsd (--via-gpsd) on a
receiver that is silent, has no fix or is unplugged, a receiver whose fix is marked void,
and recordings that give no position; and the refusals that must be true (a display that
is not there, --open without a desktop, options and GONDREL_GPSD that are no values).
Each run is watched as a user watches it: its standard error line by line, as it comes."""
import os
import queue
import shutil
import stat
import subprocess
import sys
import tempfile
import threading
import unittest

import gondrel_e2e as e2e
import prefix_reset
from private_gpsd import free_port, start_gpsfake, stop_process_group
from receiver_pty import Receiver
from wine_env import REPO

LAUNCHER = os.path.join(REPO, "bin", "gondrel")
REPLAY_TOOL = os.path.join(REPO, "tools", "nmea_replay.py")
RUN_SECONDS = 180  # a generous bound for one launcher run, a prefix restart included


class Run:
    """One bin/gondrel in the background; its standard error read line by line."""

    def __init__(self, args, env):
        self.process = subprocess.Popen(
            [LAUNCHER, *args],
            stdin=subprocess.DEVNULL,
            stdout=subprocess.PIPE,
            stderr=subprocess.PIPE,
            env=env,
        )
        self.lines, self.heard = queue.Queue(), []
        self.out = []
        threading.Thread(target=self._read, daemon=True).start()
        self._out_thread = threading.Thread(
            target=lambda: self.out.append(self.process.stdout.read().decode()), daemon=True
        )
        self._out_thread.start()

    def _read(self):
        for line in self.process.stderr:
            self.lines.put(line.decode("utf-8", "replace"))
        self.lines.put(None)

    def wait_for(self, *words):
        """The first line of standard error with all `words`; fails if the run ends first."""
        while True:
            try:
                line = self.lines.get(timeout=RUN_SECONDS)
            except queue.Empty:
                raise AssertionError(f"no line with {words} in time; heard {self.heard}")
            if line is None:
                raise AssertionError(f"the run ended without {words}; heard {self.heard}")
            self.heard.append(line)
            if all(word in line for word in words):
                return line

    def finish(self):
        """(exit code, stdout, all of stderr) once the run has ended."""
        try:
            self.process.wait(RUN_SECONDS)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            raise AssertionError(f"the launcher did not end; heard {self.heard}")
        while True:
            line = self.lines.get(timeout=30)
            if line is None:
                break
            self.heard.append(line)
        self._out_thread.join(30)
        self.process.stdout.close()
        self.process.stderr.close()
        return self.process.returncode, "".join(self.out), "".join(self.heard)

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.finish()


class LauncherWaitTests(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(dir=e2e.env().scratch)

    @classmethod
    def tearDownClass(cls):
        prefix_reset.after_launcher()
        shutil.rmtree(cls.folder, ignore_errors=True)

    def setUp(self):
        e2e.remove_settings()

    def environment(self, **extra):
        env = dict(
            os.environ,
            GONDREL_PREFIX=e2e.env().prefix,
            GONDREL_PROGRAMS=e2e.env().bin,
            GONDREL_GPSD=f"127.0.0.1:{free_port()}",
        )  # a system gpsd is not ours
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        env.update(extra)
        return env

    def start(self, *args, **extra):
        run = Run(args, self.environment(**extra))
        self.addCleanup(run.close)
        return run

    def receiver(self, *replay, recording=None):
        receiver = Receiver(tempfile.mkdtemp(dir=self.folder))
        self.addCleanup(receiver.close)
        if replay or recording:
            receiver.replay(*replay, recording=recording)
        return receiver

    def recording(self, name, *rewrite):
        """A recording made from a real one by the replay tool's own rewrites (--void,
        --no-fix, --talker XX): the tool writes it to a file instead of a line."""
        path = os.path.join(self.folder, name)
        open(path, "wb").close()
        subprocess.run(
            [
                sys.executable,
                REPLAY_TOOL,
                "--speed",
                "0",
                *rewrite,
                path,
                e2e.sample("bu353s4.log"),
            ],
            check=True,
            timeout=60,
            stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL,
        )
        return path

    def gpsd_without_receiver(self):
        port = free_port()
        gpsd = subprocess.Popen(
            [
                "gpsd",
                "-N",
                "-n",
                "-S",
                str(port),
                "-F",
                os.path.join(self.folder, f"control-{port}"),
            ],
            stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
            start_new_session=True,
        )
        self.addCleanup(stop_process_group, gpsd)
        e2e.wait_until(
            lambda: subprocess.run(
                ["gpspipe", "-w", "-n", "1", f"127.0.0.1:{port}"], capture_output=True, timeout=10
            ).returncode
            == 0,
            30,
            0.1,
            "gpsd without a receiver",
        )
        return port

    def test_gpsd_states_are_said_while_gondrel_waits(self):
        no_fix = self.recording("no-fix.log", "--no-fix")
        fake, fake_port = start_gpsfake(no_fix)
        self.addCleanup(stop_process_group, fake)
        cases = [
            (
                "gpsd without a receiver",
                lambda: ["--gpsd", f"127.0.0.1:{self.gpsd_without_receiver()}"],
                ["has no receiver"],
            ),
            (
                "gpsd whose receiver has no fix",
                lambda: ["--gpsd", f"127.0.0.1:{fake_port}"],
                ["but the receiver has no fix yet", "satellites in view)"],
            ),
            (
                "--via-gpsd on a silent receiver",
                lambda: ["--device", self.receiver().port, "--via-gpsd"],
                ["but has read nothing from it for 5 seconds"],
            ),
        ]
        for legend, args, words in cases:
            with self.subTest(legend):
                run = self.start(*args(), "--timeout", "120")
                run.wait_for(*words)
                run.process.terminate()  # as a user's Ctrl-C, once told
                code, out, err = run.finish()
                self.assertEqual(130, code, err)
                self.assertEqual(1, err.count(words[0]), err)
                self.assertEqual("", out)

    def test_via_gpsd_receiver_unplugged_ends_the_run_with_exit_3(self):
        receiver = self.receiver("--no-fix", recording="bu353s4.log")
        run = self.start("--device", receiver.port, "--via-gpsd", "--timeout", "120")
        run.wait_for("no fix yet")
        receiver.unplug()
        code, out, err = run.finish()
        self.assertEqual(3, code, err)
        self.assertIn(f"{receiver.port} went away", err)
        self.assertEqual("", out)

    def test_a_receiver_whose_fix_is_void_is_explained(self):
        receiver = self.receiver("--void", recording="bu353s4.log")
        run = self.start("--device", receiver.port, "--timeout", "30")
        run.wait_for("marks it not valid yet", "--no-verify takes it")
        run.process.terminate()  # as a user's Ctrl-C, once told
        code, out, err = run.finish()
        self.assertEqual(130, code, err)

    def test_recordings_that_give_no_position_end_the_run_at_once(self):
        empty = os.path.join(self.folder, "empty.log")
        open(empty, "wb").close()
        cases = [
            ("empty", empty, "holds no NMEA sentences"),
            (
                "only $GN sentences",
                self.recording("gn.log", "--talker", "GN"),
                "has fixes only as $GNGGA and $GNRMC",
            ),
            (
                "every fix void",
                self.recording("void.log", "--void"),
                "marks every one not valid (V)",
            ),
            (
                "no fix at all",
                self.recording("no-fix.log", "--no-fix"),
                "no fix in the whole recording",
            ),
            ("a folder", "/tmp", "/tmp is a folder, not a recording"),
            ("a device", "/dev/null", "/dev/null is not a file"),
        ]
        for legend, path, words in cases:
            with self.subTest(legend):
                code, out, err = self.start("--replay", path, "--timeout", "120").finish()
                self.assertEqual(3, code, err)
                self.assertIn(words, err)
                self.assertEqual("", out)
        # Not verifying, Gondrel takes the void fixes: a position, no complaint.
        code, out, err = self.start(
            "--replay",
            self.recording("void.log", "--void"),
            "--no-verify",
            "--coordinates",
            "--timeout",
            "120",
        ).finish()
        self.assertEqual(0, code, err)
        self.assertNotIn("not valid", err)

    def test_open_without_a_desktop_starts_no_browser_and_says_so(self):
        tools = tempfile.mkdtemp(dir=self.folder)
        opened = os.path.join(tools, "opened")
        fake = os.path.join(tools, "xdg-open")
        with open(fake, "w", encoding="utf-8") as script:
            script.write(f'#!/bin/sh\necho "$@" > "{opened}"\n')
        os.chmod(fake, stat.S_IRWXU)
        code, out, err = self.start(
            "--replay",
            e2e.sample("bu353s4.log"),
            "--open",
            "--timeout",
            "120",
            PATH=tools + ":" + os.environ["PATH"],
        ).finish()
        self.assertEqual(0, code, err)
        self.assertIn("There is no desktop to open the link on", err)
        self.assertFalse(os.path.exists(opened), "a browser was started")

    def test_refusals_name_what_is_wrong_before_wine_starts(self):
        long_label = "a" * 64
        cases = [
            (
                "unreachable display",
                ["--replay", e2e.sample("bu353s4.log")],
                {"DISPLAY": ":97"},
                2,
                "The display :97 (DISPLAY) cannot be reached",
            ),
            (
                "GONDREL_GPSD with port 0",
                ["--gpsd"],
                {"GONDREL_GPSD": "127.0.0.1:0"},
                2,
                "GONDREL_GPSD is not a gpsd address: '127.0.0.1:0'",
            ),
            (
                "GONDREL_GPSD with letters after the port",
                [],
                {"GONDREL_GPSD": "127.0.0.1:47779x"},
                2,
                "GONDREL_GPSD is not a gpsd address",
            ),
            (
                "a gpsd host label over 63 characters",
                ["--gpsd", f"{long_label}.local"],
                {},
                2,
                "1 to 63 characters",
            ),
            (
                "... after %",
                ["--gpsd", f"[fe80::1%{long_label}]:2947"],
                {},
                2,
                "a network interface",
            ),
            (
                "--timeout nan",
                ["--replay", e2e.sample("bu353s4.log"), "--timeout", "nan"],
                {},
                2,
                "'nan' is not a number of seconds",
            ),
            ("--device ''", ["--device", ""], {}, 2, "give the device's path"),
        ]
        for legend, args, extra, exit_code, words in cases:
            with self.subTest(legend):
                code, out, err = self.start(*args, **extra).finish()
                self.assertEqual(exit_code, code, err)
                self.assertIn(words, err)
                self.assertNotIn("Traceback", err)
                self.assertNotIn("Setting up", err)


if __name__ == "__main__":
    unittest.main()
