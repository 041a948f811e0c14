"""The Linux launcher's pure parts, without Wine: options to Gondrel's launch arguments,
the COM port to map, the ports of "settings.ini" and of shortcut files, and the checks
that turn the usual faults into messages."""
import os
import pty
import socket
import sys
import tempfile
import unittest
from unittest import mock

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

from gondrel_launcher import (gpsd_address, options, plan, settings_ini,  # noqa: E402
                              shortcut_file, sources, windriver, wine)
from gondrel_launcher.errors import GPSD, SOURCE, USAGE, WINE, LauncherError  # noqa: E402


def plan_for(argv, file_port=None):
    request = options.parse(argv)
    if request.settings:
        return plan.from_options(request.source, request.settings)
    return plan.from_settings_file(request.source, "settings.ini", file_port)


class LaunchArgumentsFromOptions(unittest.TestCase):
    def test_options_and_settings_file_give_command_line_and_com_port(self):
        cases = [
            ("device, satellite, lite", ["--device", "/dev/ttyUSB0", "--map-type",
                                         "satellite", "--lite"], None, "COM5: s 1 0 0 1", 5),
            ("gpsd, coordinates, no verify", ["--gpsd", "--coordinates", "--no-verify"],
             None, "API n 0 0 1 0", None),
            ("replay, bluetooth", ["--replay", "a.nmea", "--bluetooth"], None,
             "COM5: n 0 1 0 1", 5),
            ("map letter, no source: the driver", ["--map-type", "p"], None,
             "API p 0 0 0 1", None),
            ("file's COM port mapped", ["--device", "/dev/ttyACM0"], "COM3:", "", 3),
            ("file's port without colon", ["--replay", "a.nmea"], "com12", "", 12),
            ("file says API, gpsd", ["--gpsd", "10.0.0.2:4000"], "API", "", None),
            ("no file, device: defaults spelled out", ["--device", "/dev/ttyUSB0"], None,
             "COM5: n 0 0 0 1", 5),
            ("no file, no source: Gondrel's own defaults", [], None, "", None),
        ]
        for legend, argv, file_port, command_line, com in cases:
            with self.subTest(legend):
                chosen = plan_for(argv, file_port)
                self.assertEqual(chosen.command_line, command_line)
                self.assertEqual(chosen.com_number, com)

    def test_file_port_that_contradicts_the_source_is_refused_with_the_way_out(self):
        cases = [
            ("API but a device", ["--device", "/dev/ttyUSB0"], "API", ["API", "--device"]),
            ("COM port but gpsd", ["--gpsd"], "COM3:", ["COM3:", "--gpsd"]),
            ("COM port, no source", [], "COM3:", ["COM3:", "--device PATH"]),
            ("lower-case api is a serial name", ["--gpsd"], "api", ["'api'", "--gpsd"]),
            ("not a COM port for a device", ["--device", "/dev/x"], "GPS1:", ["'GPS1:'"]),
        ]
        for legend, argv, file_port, words in cases:
            with self.subTest(legend):
                with self.assertRaises(LauncherError) as raised:
                    plan_for(argv, file_port)
                self.assertEqual(raised.exception.exit_code, USAGE)
                for word in words + ["settings.ini"]:
                    self.assertIn(word, str(raised.exception))

    def test_shortcut_arguments_pass_unchanged_and_their_port_is_mapped(self):
        chosen = plan.from_shortcut("replay", "Car", "COM2: h 0 0 1 1")
        self.assertEqual((chosen.command_line, chosen.com_number), ("COM2: h 0 0 1 1", 2))
        self.assertIsNone(plan.from_shortcut(None, "Web", "API n 0 0 0 1").com_number)
        with self.assertRaises(LauncherError) as raised:
            plan.from_shortcut("gpsd", "Car", "COM2: h 0 0 1 1")
        self.assertIn("shortcut 'Car'", str(raised.exception))

    def test_bad_option_combinations_are_usage_errors(self):
        cases = [
            ("unknown map type", ["--map-type", "terrain"]),
            ("two sources", ["--device", "/dev/ttyUSB0", "--gpsd"]),
            ("shortcut with settings", ["--shortcut", "Car", "--lite"]),
            ("gpsd port out of range", ["--gpsd", "host:70000"]),
            ("timeout of zero", ["--timeout", "0"]),
        ]
        for legend, argv in cases:
            with self.subTest(legend), open(os.devnull, "w") as quiet:
                saved, sys.stderr = sys.stderr, quiet
                try:
                    with self.assertRaises(SystemExit) as raised:
                        options.parse(argv)
                finally:
                    sys.stderr = saved
                self.assertEqual(raised.exception.code, USAGE)


class AddressesAndFiles(unittest.TestCase):
    def test_gpsd_addresses(self):
        cases = [
            ("host only", "gps.local", ("gps.local", 2947), "gps.local:2947"),
            ("host and port", "127.0.0.1:4000", ("127.0.0.1", 4000), "127.0.0.1:4000"),
            ("bare IPv6", "::1", ("::1", 2947), "[::1]:2947"),
            ("bracketed IPv6 and port", "[fe80::1]:3000", ("fe80::1", 3000), "[fe80::1]:3000"),
        ]
        for legend, text, parsed, driver_text in cases:
            with self.subTest(legend):
                self.assertEqual(gpsd_address.parse(text), parsed)
                self.assertEqual(gpsd_address.for_driver(*parsed), driver_text)
        for bad in ("", "host:", "host:port", "a b:1"):
            with self.subTest(bad=bad), self.assertRaises(ValueError):
                gpsd_address.parse(bad)

    def test_port_of_settings_file_read_as_gondrel_reads_it(self):
        comment = "# " + "x" * 80  # longer than one 71-character read
        cases = [
            ("editor's file", "# GPS port\nCOM3:\n# Map type\nn\n", "COM3:"),
            ("CR LF and trailing blanks", "# GPS port\r\nCOM1:   \r\nn\r\n", "COM1:"),
            ("empty lines skipped", "\n\r\n#\nAPI\n", "API"),
            ("cut to 9 characters", "COM123456789\n", "COM123456"),
            ("leading blank counts", " COM1:\n", " COM1:"),
            ("long comment's rest is a setting line", comment + "\nCOM1:\n", "x" * 9),
            ("only comments", "# a\n# b\n", None),
        ]
        for legend, text, port in cases:
            with self.subTest(legend):
                self.assertEqual(settings_ini.port_from_text(text), port)
        self.assertIsNone(settings_ini.read_port("/nonexistent/settings.ini"))

    def test_byte_order_mark_at_the_start_of_the_settings_file_is_skipped(self):
        bom = b"\xef\xbb\xbf"
        cases = [
            ("before the editor's comment", bom + b"# GPS port\r\nCOM3:\r\n", "COM3:"),
            ("before the port line", bom + b"COM4:\n", "COM4:"),
            ("before an empty line", bom + b"\nAPI\n", "API"),
            ("only the mark", bom, None),
            ("not at the start: part of the line", b"# x\n" + bom + b"COM5:\n",
             "\xef\xbb\xbfCOM5:"),
        ]
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "settings.ini")
            for legend, content, port in cases:
                with self.subTest(legend):
                    with open(path, "wb") as f:
                        f.write(content)
                    self.assertEqual(settings_ini.read_port(path), port)

    def test_shortcut_files(self):
        target = r"Z:\home\me\.local\lib\gondrel\Gondrel.exe"
        quoted = f'"{target}"'
        cases = [
            ("editor's shortcut", f"{len(quoted)}#{quoted} COM1: n 0 0 0 1",
             (target, "COM1: n 0 0 0 1")),
            ("spaces in the target", '14#"C:\\A B\\G.exe" API s 1 0 0 1',
             ("C:\\A B\\G.exe", "API s 1 0 0 1")),
            ("length too short", f"{len(quoted) - 1}#{quoted} API", None),
            ("no length", f"#{quoted} API", None),
            ("not quoted", "5#G.exe API", None),
        ]
        for legend, text, parsed in cases:
            with self.subTest(legend):
                self.assertEqual(shortcut_file.parse(text), parsed)
        self.assertEqual(shortcut_file.port_of("COM123456789 n"), "COM123456")

    def test_shortcut_found_by_name_in_the_prefix_start_menu(self):
        with tempfile.TemporaryDirectory() as prefix:
            folder = os.path.join(prefix, "drive_c", "users", "someone", "AppData", "Roaming",
                                  "Microsoft", "Windows", "Start Menu", "Programs")
            os.makedirs(folder)
            with open(os.path.join(folder, "Car.lnk"), "wb") as file:
                file.write(b'7#"G.exe" API n 0 0 0 1')
            found = shortcut_file.find(prefix, "car")
            self.assertEqual(found[1:], ("G.exe", "API n 0 0 0 1"))
            with self.assertRaises(LauncherError) as raised:
                shortcut_file.find(prefix, "Bike")
            self.assertIn("Car", str(raised.exception))

    def test_window_driver_records_are_unescaped(self):
        records = windriver._records("0x1\tGondrel\tN48\u00b0 a\\tb\\\\c\\n\n\n0x2\t\t\n")
        self.assertEqual(records, [["0x1", "Gondrel", "N48\u00b0 a\tb\\c\n"], ["0x2", "", ""]])


class SourceChecks(unittest.TestCase):
    def assertFault(self, call, exit_code, *words):
        with self.assertRaises(LauncherError) as raised:
            call()
        self.assertEqual(raised.exception.exit_code, exit_code)
        for word in words:
            self.assertIn(word, str(raised.exception))

    def test_device_faults(self):
        self.assertFault(lambda: sources.check_device("/dev/ttyUSB97"), SOURCE,
                         "No such device: /dev/ttyUSB97")
        with tempfile.NamedTemporaryFile() as plain:
            self.assertFault(lambda: sources.check_device(plain.name), SOURCE,
                             "not a serial device", "--replay")

    @unittest.skipIf(os.geteuid() == 0, "root opens any device")
    def test_device_without_permission_names_its_group(self):
        main, side = pty.openpty()
        path = os.ttyname(side)
        try:
            os.chmod(path, 0)
            self.assertFault(lambda: sources.check_device(path), SOURCE,
                             "No permission", "usermod -aG")
        finally:
            os.close(main)
            os.close(side)

    def test_usable_pseudo_terminal_passes(self):
        main, side = pty.openpty()
        try:
            self.assertEqual(sources.check_device(os.ttyname(side)),
                             os.path.realpath(os.ttyname(side)))
        finally:
            os.close(main)
            os.close(side)

    def test_gpsd_not_running(self):
        with socket.socket() as probe:  # a port that nothing listens on
            probe.bind(("127.0.0.1", 0))
            port = probe.getsockname()[1]
        self.assertFault(lambda: sources.check_gpsd("127.0.0.1", port), GPSD,
                         f"gpsd is not running at 127.0.0.1:{port}")

    def test_wine_missing(self):
        with mock.patch.object(wine, "LOADERS", ("/nonexistent/wine64", "no-such-wine")):
            self.assertFault(lambda: wine.find("/tmp/prefix"), WINE, "Wine is not installed",
                             "apt install wine64")

    def test_missing_recording(self):
        self.assertFault(lambda: sources.check_recording("/nonexistent.nmea"), SOURCE,
                         "No such recording")


if __name__ == "__main__":
    unittest.main()
