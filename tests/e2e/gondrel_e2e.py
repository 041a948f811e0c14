"""The end-to-end harness: everything a test of the real programs under Wine needs.

    import gondrel_e2e as e2e

    class MyTests(e2e.E2ETestCase):
        def test_something(self):
            port = self.serial_port()              # COM5: on a fresh pseudo-terminal
            run = self.start_gondrel(port.name + " n 0 0 1 1")
            run.wait_status(e2e.WAITING)
            port.replay(e2e.sample("st-teseo-liv3f.log"), "--until", "6")
            box = e2e.wd.wait_message_box(e2e.SUCCESS_CAPTION)
            ...

    if __name__ == "__main__":
        e2e.main()

See README.md for the whole interface. The pieces live in wine_env (paths, programs),
windriver (windows, controls, message boxes, clipboard), serial_pty (COM ports),
install_files (settings.ini, install copies), gondrel_run (gondrel.exe) and nmea_expect
(the expected texts).
"""

import sys
import unittest

import nmea_expect
import windriver as wd
from gondrel_run import (
    CONNECTING,
    ERROR_CAPTION,
    LAMP,
    STATUS_LINE,
    STOP,
    SUCCESS_CAPTION,
    VERSION,
    VERSION_TEXT,
    WAITING,
    GondrelRun,
)
from install_files import InstallCopy, SettingsFile, remove_settings, settings_lines
from serial_pty import PtyPort, map_com_port, unmap_com_port
from wine_env import Program, cpu_seconds, env, run, wait_until, wineserver_pid

__all__ = [
    "nmea_expect",
    "wd",
    "GondrelRun",
    "InstallCopy",
    "SettingsFile",
    "remove_settings",
    "settings_lines",
    "PtyPort",
    "map_com_port",
    "unmap_com_port",
    "Program",
    "env",
    "run",
    "wait_until",
    "cpu_seconds",
    "wineserver_pid",
    "sample",
    "E2ETestCase",
    "main",
    "CONNECTING",
    "ERROR_CAPTION",
    "LAMP",
    "STATUS_LINE",
    "STOP",
    "SUCCESS_CAPTION",
    "VERSION",
    "VERSION_TEXT",
    "WAITING",
]


def sample(name):
    """The path of a real receiver recording."""
    return env().sample(name)


class E2ETestCase(unittest.TestCase):
    """Keeps the desktop (and so the clipboard) alive for the whole class, and starts every
    test with an empty clipboard and no "settings.ini" beside the programs. Programs and
    ports made through its helpers are cleaned up after each test, pass or fail."""

    @classmethod
    def setUpClass(cls):
        cls.keeper = wd.DesktopKeeper().start()

    @classmethod
    def tearDownClass(cls):
        cls.keeper.stop()

    def setUp(self):
        wd.clear_clipboard()
        remove_settings()

    def start_gondrel(self, arguments="", folder=None, extra_env=None):
        run_ = GondrelRun(arguments, folder, extra_env)
        self.addCleanup(run_.close)
        return run_

    def start_program(self, program, args=(), cwd=None, extra_env=None):
        p = Program(program, args, cwd, extra_env)
        self.addCleanup(p.close)
        return p

    def serial_port(self, number=5):
        port = PtyPort(number).start()
        self.addCleanup(port.stop)
        return port

    def settings_file(self, lines):
        settings = SettingsFile(lines)
        settings.__enter__()
        self.addCleanup(settings.__exit__, None, None, None)
        return settings


def main():
    """Runs the calling test file's cases; the exit status is non-zero on any failure."""
    program = unittest.main(module="__main__", exit=False, verbosity=2)
    sys.exit(0 if program.result.wasSuccessful() else 1)
