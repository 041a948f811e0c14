"""The Bluetooth radio around a run of gondrel.exe, on both stacks: the utility library's
mode in the registry when no tray window exists, the tray window's messages when bttray.exe
is up. Most runs use a COM port that does not open, so they end after the box that says
so; the radio is read while that box is up (the run is still going) and again after the
program has ended."""

import contextlib
import os
import re
import time

import gondrel_e2e as e2e
from gondrel_launcher.wine import windows_path
from gondrel_e2e import wd
from shared_names import GONDREL, RADIO, TRAY, WINE

MODE_KEY = "HKCU\\" + RADIO["kRadioModeKey"]
MODE_VALUE = RADIO["kRadioModeValue"]
TRAY_CLASS = TRAY["kTrayWindowClass"]
DEAD_PORT = 9  # never mapped: the run ends at its error box
PORT_FAILED = GONDREL.string("IDS_COM_PORT_FAILED")
ACTIVATION = GONDREL.string("IDS_BLUETOOTH_ACTIVATION")
COPIED = e2e.nmea_expect.COORDINATES_MESSAGE
LOADER_FAILED = 53  # low byte of STATUS_DLL_NOT_FOUND
PROGRAMS_DEBUG = WINE["wine_debug_programs"]  # the Wine messages the programs keep

# The tray's log lines: the message, then its answer (a switch answers 1 unless told 0).
STATUS_OFF = (TRAY["kStackStatusMessage"], TRAY["kTrayRadioOff"])
STATUS_ON = (TRAY["kStackStatusMessage"], TRAY["kTrayRadioOn"])
ON_DONE = (TRAY["kRadioOnMessage"], 1)
ON_REFUSED = (TRAY["kRadioOnMessage"], 0)
OFF_DONE = (TRAY["kRadioOffMessage"], 1)
OFF_REFUSED = (TRAY["kRadioOffMessage"], 0)
OFF_ON_LATE = "%d,%d,%d" % (STATUS_OFF[1], STATUS_OFF[1], STATUS_ON[1])  # bttray --status


def reg(*args):
    code, out, _ = e2e.run("reg", list(args))
    return code, out


def radio_mode():
    """The stored mode as a number, a text for a value of another type, None when absent."""
    code, out = reg("query", MODE_KEY, "/v", MODE_VALUE)
    if code != 0:
        return None
    found = re.search(r"Mode\s+(REG_\w+)\s+(\S*)", out)
    if found is None:
        raise AssertionError("unreadable reg output %r" % out)
    kind, value = found.groups()
    return int(value, 16) if kind == "REG_DWORD" else value


def store_mode(value):
    """Sets the radio by hand: a number, a text (a broken store), or None (never switched)."""
    if value is None:
        reg("delete", MODE_KEY, "/f")
    elif isinstance(value, int):
        reg("add", MODE_KEY, "/v", MODE_VALUE, "/t", "REG_DWORD", "/d", str(value), "/f")
    else:
        reg("add", MODE_KEY, "/v", MODE_VALUE, "/t", "REG_SZ", "/d", value, "/f")
    assert radio_mode() == value, "the mode did not take"


def arguments(port, bluetooth=True, coordinates=False):
    return "COM%d: n 0 %d %d 1" % (port, int(bluetooth), int(coordinates))


class BluetoothCase(e2e.E2ETestCase):
    """No tray window and no stored mode at the start of each test; both cleaned up after."""

    def setUp(self):
        super().setUp()
        e2e.unmap_com_port(DEAD_PORT)
        self.assertEqual([], wd.windows(cls=TRAY_CLASS), "a tray window is left over")
        store_mode(None)
        self.addCleanup(store_mode, None)

    @contextlib.contextmanager
    def tray(self, *options):
        """bttray.exe with these options, up once its window can be found; gives the path of
        its message log, and closes it at the end of the block."""
        log = os.path.join(e2e.env().scratch, "bttray.log")
        if os.path.exists(log):
            os.remove(log)
        tray = e2e.Program(
            os.path.join(e2e.env().bin, "bttray.exe"),
            list(options) + ["--log", windows_path(log), "--lifetime", "300000"],
        )
        try:
            hwnd = wd.wait_window(cls=TRAY_CLASS)
            yield log
            wd.close(hwnd)
            self.assertEqual(0, tray.wait(20))
        finally:
            tray.close()
            e2e.wait_until(lambda: not wd.windows(cls=TRAY_CLASS), 20, what="the tray window to go")

    @staticmethod
    def tray_log(log):
        with open(log) as f:
            return [(name, int(answer)) for name, answer in (line.split() for line in f)]

    def run_to_port_error(self, args, while_up):
        """Runs gondrel.exe to its port error box, calls while_up() meanwhile, answers the box
        and checks that the run ends with 0."""
        run = self.start_gondrel(args)
        box = wd.wait_message_box(e2e.ERROR_CAPTION)
        self.assertEqual(PORT_FAILED, box.text)
        while_up()
        wd.answer(box)
        self.assertEqual(0, run.wait_exit())


class MicrosoftStack(BluetoothCase):
    def test_mode_set_for_the_run_only_when_wanted_and_off(self):
        # legend, Bluetooth setting, stored mode, mode during the run, mode after it
        cases = [
            ("never switched: on for the run, off after", True, None, 1, 0),
            ("off: on for the run, off after", True, 0, 1, 0),
            ("unreadable store counts as off", True, "on", 1, 0),
            ("connectable already: left alone", True, 1, 1, 1),
            ("discoverable already: left alone", True, 2, 2, 2),
            ("setting off, radio off: nothing written", False, None, None, None),
            ("setting off, radio on: left on", False, 1, 1, 1),
        ]
        for legend, bluetooth, stored, during, after in cases:
            with self.subTest(legend):
                store_mode(stored)
                seen = []
                self.run_to_port_error(
                    arguments(DEAD_PORT, bluetooth), lambda: seen.append(radio_mode())
                )
                self.assertEqual([during, after], seen + [radio_mode()])

    def test_full_run_reports_with_the_radio_on_and_switches_it_off(self):
        port = self.serial_port()
        run = self.start_gondrel(arguments(port.number, coordinates=True))
        run.wait_status(e2e.WAITING)
        self.assertEqual(1, radio_mode())
        port.replay(e2e.sample("st-teseo-liv3f.log"), "--speed", "4")
        box = wd.wait_message_box(e2e.SUCCESS_CAPTION)
        self.assertEqual(COPIED, box.text)
        self.assertEqual(1, radio_mode())
        wd.answer(box)
        self.assertEqual(0, run.wait_exit())
        self.assertEqual(0, radio_mode())


class WidcommStack(BluetoothCase):
    def test_tray_messages_in_order(self):
        # legend, bttray options, its log while the run is up, the lines added at the end
        cases = [
            (
                "off: switched on, and off at the end",
                [],
                [STATUS_OFF, STATUS_OFF, ON_DONE],
                [STATUS_ON, OFF_DONE],
            ),
            ("status 0 means on: nothing switched", ["--status", "0"], [(STATUS_OFF[0], 0)], []),
            ("on already: nothing switched", ["--radio", "on"], [STATUS_ON], []),
            (
                "switch-on refused, tray still off: the end only asks",
                ["--on-answer", "0"],
                [STATUS_OFF, STATUS_OFF, ON_REFUSED],
                [STATUS_OFF],
            ),
            (
                "switch-on refused, tray on by the end: switched off",
                ["--on-answer", "0", "--status", OFF_ON_LATE],
                [STATUS_OFF, STATUS_OFF, ON_REFUSED],
                [STATUS_ON, OFF_DONE],
            ),
            (
                "switch-off refused: the run still ends with 0",
                ["--off-answer", "0"],
                [STATUS_OFF, STATUS_OFF, ON_DONE],
                [STATUS_ON, OFF_REFUSED],
            ),
        ]
        for legend, options, during, added in cases:
            with self.subTest(legend), self.tray(*options) as log:
                seen = []
                self.run_to_port_error(
                    arguments(DEAD_PORT), lambda: seen.append(self.tray_log(log))
                )
                self.assertEqual([during, during + added], seen + [self.tray_log(log)])
                # The utility library was not used.
                self.assertIsNone(radio_mode())

    def test_setting_off_sends_nothing(self):
        with self.tray() as log:
            self.run_to_port_error(arguments(DEAD_PORT, bluetooth=False), lambda: None)
            self.assertEqual([], self.tray_log(log))

    def test_activation_shown_while_the_tray_switches_on(self):
        with self.tray("--on-delay", "8000") as log:
            run = self.start_gondrel(arguments(DEAD_PORT))
            run.wait_status(ACTIVATION, timeout=5)
            # Still inside the switch-on: the tray has not answered it yet.
            self.assertEqual([STATUS_OFF, STATUS_OFF], self.tray_log(log))
            box = wd.wait_message_box(e2e.ERROR_CAPTION)
            wd.answer(box)
            self.assertEqual(0, run.wait_exit())
            self.assertEqual(
                [STATUS_OFF, STATUS_OFF, ON_DONE, STATUS_ON, OFF_DONE], self.tray_log(log)
            )


class WithoutUtilityLibrary(BluetoothCase):
    def test_loader_refuses_to_start_gondrel(self):
        with e2e.InstallCopy(omit=["BTHUTIL.dll"]) as copy:
            started = time.monotonic()
            # The loader's own message is kept even where WINEDEBUG hides the rest.
            program = self.start_program(
                copy.program("gondrel.exe"),
                arguments(DEAD_PORT).split(),
                extra_env={"WINEDEBUG": PROGRAMS_DEBUG},
            )
            self.assertEqual(LOADER_FAILED, program.wait(20))
            self.assertLess(time.monotonic() - started, 10)
            self.assertIn("BTHUTIL.dll", program.stderr())
        self.assertIsNone(radio_mode())

    def test_same_copy_with_the_library_starts(self):
        with e2e.InstallCopy() as copy:
            run = self.start_gondrel(arguments(DEAD_PORT), folder=copy.path)
            box = wd.wait_message_box(e2e.ERROR_CAPTION)
            self.assertEqual(PORT_FAILED, box.text)
            wd.answer(box)
            self.assertEqual(0, run.wait_exit())


if __name__ == "__main__":
    e2e.main()
