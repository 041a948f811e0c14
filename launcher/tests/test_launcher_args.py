"""The Linux launcher's pure parts, without Wine: options to Gondrel's launch arguments,
the COM port to map, the ports of "settings.ini" and of shortcut files, and the checks
that turn the usual faults into messages."""
import io
import os
import pty
import re
import socket
import sys
import tempfile
import unittest
from unittest import mock


from gondrel_launcher import (
    contract,
    options,
    prefix,
    relay,
    session,
    settings,
    windriver,
    wine,
)
from gondrel_launcher.errors import GPSD, SOURCE, USAGE, WINE, LauncherError


def editor_file(*values):
    """A "settings.ini" as the editor writes it: before each value "# " and the string of
    its string table that names the setting."""
    names = (
        "IDS_GPS_PORT",
        "IDS_MAP_TYPE",
        "IDS_LITE_MAP",
        "IDS_BLUETOOTH",
        "IDS_COORDINATES_ONLY",
        "IDS_VERIFY_GPS_DATA",
    )
    return "".join(
        f"# {contract.resources('settings').string(name)}\n{value}\n"
        for name, value in zip(names, values)
    )


EDITOR_DEFAULTS = editor_file("API", "n", 1, 0, 0, 0)  # one "Save" without changes


def plan_for(argv, file_text=None):
    request = options.parse(argv)
    found = None if file_text is None else settings.settings_from_text(file_text)
    return options.make_plan(
        request.source, request.settings, options.saved_in_settings_file("settings.ini", found)
    )


class LaunchArgumentsFromOptions(unittest.TestCase):
    def test_source_and_settings_give_command_line_and_com_port(self):
        cases = [
            (
                "device, satellite, lite",
                ["--device", "/dev/ttyUSB0", "--map-type", "satellite", "--lite"],
                None,
                "COM5: s 1 0 0 1",
                5,
            ),
            (
                "gpsd, coordinates, no verify",
                ["--gpsd", "--coordinates", "--no-verify"],
                None,
                "API n 0 0 1 0",
                None,
            ),
            (
                "replay, bluetooth",
                ["--replay", "a.nmea", "--bluetooth"],
                None,
                "COM5: n 0 1 0 1",
                5,
            ),
            ("map letter, no source: the driver", ["--map-type", "p"], None, "API p 0 0 0 1", None),
            ("file's COM port mapped", ["--device", "/dev/ttyACM0"], "COM3:\n", "", 3),
            ("file's port without colon", ["--replay", "a.nmea"], "com12\n", "", 12),
            ("file says API, gpsd", ["--gpsd", "10.0.0.2:4000"], "API\n", "", None),
            (
                "no file, device: defaults spelled out",
                ["--device", "/dev/ttyUSB0"],
                None,
                "COM5: n 0 0 0 1",
                5,
            ),
            ("no file, no source: Gondrel's own defaults", [], None, "", None),
            # The source chooses the port; every other saved setting stays.
            (
                "editor's defaults, device",
                ["--device", "/dev/ttyUSB0"],
                EDITOR_DEFAULTS,
                "COM5: n 1 0 0 0",
                5,
            ),
            ("saved COM port, gpsd", ["--gpsd"], "COM3:\nh\n0\n1\n1\n0\n", "API h 0 1 1 0", None),
            (
                "saved COM port kept, option on top",
                ["--device", "/dev/x", "--map-type", "s"],
                "COM3:\nh\n0\n1\n1\n0\n",
                "COM3: s 0 1 1 0",
                3,
            ),
            (
                "neither API nor COM, device",
                ["--device", "/dev/x"],
                "GPS1:\np\n",
                "COM5: p 0 0 0 1",
                5,
            ),
            ("lower-case api, gpsd", ["--gpsd"], "api\ns\n", "API s 0 0 0 1", None),
            (
                "saved API, option, no source",
                ["--lite"],
                editor_file("API", "h", 1, 0, 0, 0),
                "API h 1 0 0 0",
                None,
            ),
        ]
        for legend, argv, file_text, command_line, com in cases:
            with self.subTest(legend):
                chosen = plan_for(argv, file_text)
                self.assertEqual(chosen.command_line, command_line)
                self.assertEqual(chosen.com_number, com)

    def test_the_plan_tells_whether_gondrel_switches_the_radio_on(self):
        # A stop gives Gondrel time to switch the radio off again only when it is on.
        cases = [
            ("defaults", ["--device", "/dev/x"], None, False),
            ("option", ["--device", "/dev/x", "--bluetooth"], None, True),
            ("saved, passed as saved", ["--device", "/dev/x"], "COM3:\nn\n0\n1\n", True),
            ("saved, another port", ["--gpsd", "--lite"], "COM3:\nn\n0\n1\n", True),
            ("saved off, option on", ["--gpsd", "--bluetooth"], "API\nn\n0\n0\n", True),
        ]
        for legend, argv, file_text, radio in cases:
            with self.subTest(legend):
                self.assertEqual(radio, plan_for(argv, file_text).bluetooth)

    def test_saved_serial_port_without_a_serial_source_is_refused_with_the_way_out(self):
        cases = [
            ("COM port, no source", [], "COM3:\n", "COM3:"),
            ("lower-case api is a serial name", [], "api\n", "api"),
            ("a setting given changes nothing", ["--lite"], "COM3:\n", "COM3:"),
        ]
        for legend, argv, file_text, port in cases:
            with self.subTest(legend):
                with self.assertRaises(LauncherError) as raised:
                    plan_for(argv, file_text)
                self.assertEqual(raised.exception.exit_code, USAGE)
                for word in [port, "--device PATH", "--replay FILE", "--gpsd", "settings.ini"]:
                    self.assertIn(word, str(raised.exception))

    def test_shortcut_passes_unchanged_when_its_port_suits_the_source(self):
        cases = [
            ("its COM port, replay", "replay", {}, "COM2: h 0 0 1 1", "COM2: h 0 0 1 1", 2, True),
            ("API, no source", None, {}, "API n 0 0 0 1", "API n 0 0 0 1", None, True),
            ("COM port, gpsd", "gpsd", {}, "COM2: h 0 0 1 1", "API h 0 0 1 1", None, False),
            ("API, device", "device", {}, "API s 1 0 0 0", "COM5: s 1 0 0 0", 5, False),
            (
                "a setting on top",
                "replay",
                {"lite": True},
                "COM2: h 0 0 1 1",
                "COM2: h 1 0 1 1",
                2,
                False,
            ),
            ("short shortcut, gpsd: defaults", "gpsd", {}, "COM4: p", "API p 0 0 0 1", None, False),
        ]
        for legend, source, given, arguments, command_line, com, as_saved in cases:
            with self.subTest(legend):
                chosen = options.make_plan(
                    source, given, options.saved_in_shortcut("Car", arguments)
                )
                self.assertEqual(
                    (command_line, com, as_saved),
                    (chosen.command_line or arguments, chosen.com_number, chosen.as_saved),
                )
        with self.assertRaises(LauncherError) as raised:
            options.make_plan(None, {}, options.saved_in_shortcut("Car", "COM2: h 0 0 1 1"))
        self.assertIn("shortcut 'Car'", str(raised.exception))

    def test_launch_arguments_read_as_gondrel_reads_them(self):
        cases = [
            (
                "six values",
                "COM1: s 1 0 1 0",
                (
                    "COM1:",
                    {
                        "map_type": "s",
                        "lite": True,
                        "bluetooth": False,
                        "coordinates": True,
                        "verify": False,
                    },
                ),
            ),
            ("one space: empty port, nothing else", " ", ("", {})),
            ("two arguments leave the flags", "COM1: s", ("COM1:", {"map_type": "s"})),
            ("last character decides", "P sh 10", ("P", {"map_type": "h", "lite": False})),
            ("two spaces: an empty argument", "P  1", ("P", {"lite": True})),
            ("port cut to 9", "COM123456789", ("COM123456", {})),
        ]
        for legend, text, parsed in cases:
            with self.subTest(legend):
                self.assertEqual(options.parse_launch_args(text), parsed)

    def test_bad_options_are_usage_errors_that_say_what_is_wrong(self):
        long_label = "a" * 64
        cases = [
            ("unknown map type", ["--map-type", "terrain"], "not a map type"),
            ("two sources", ["--device", "/dev/ttyUSB0", "--gpsd"], "not allowed with"),
            ("--baud without --device", ["--gpsd", "--baud", "9600"], "go with --device"),
            (
                "--baud at its default, with --replay",
                ["--replay", "a.nmea", "--baud", "4800"],
                "--baud and --via-gpsd go with --device",
            ),
            (
                "a rate the serial driver lacks",
                ["--device", "/dev/x", "--baud", "1234"],
                "'1234' is not a serial rate",
            ),
            (
                "a rate in full-width digits",
                ["--device", "/dev/x", "--baud", "４８００"],
                "is not a serial rate",
            ),
            (
                "--via-gpsd with --baud",
                ["--device", "/dev/x", "--via-gpsd", "--baud", "9600"],
                "leave out --baud",
            ),
            ("gpsd port out of range", ["--gpsd", "host:70000"], "the port must be 1 to 65535"),
            (
                "gpsd with two ports",
                ["--gpsd", "host:2947:x"],
                "after the host comes at most one ':PORT'",
            ),
            ("gpsd host label too long", ["--gpsd", f"{long_label}.example"], "1 to 63 characters"),
            ("... in brackets", ["--gpsd", f"[{long_label}]:2947"], "is not an IPv6 address"),
            ("... after %", ["--gpsd", f"[fe80::1%{long_label}]:2947"], "a network interface"),
            ("an empty gpsd address", ["--gpsd", ""], "give a gpsd address"),
            ("an empty device", ["--device", ""], "give the device's path"),
            ("an empty recording", ["--replay", ""], "give the recording's path"),
            ("timeout of zero", ["--timeout", "0"], "not a number of seconds above 0"),
            ("timeout nan", ["--timeout", "nan"], "'nan' is not a number of seconds"),
            ("timeout inf", ["--timeout", "inf"], "'inf' is not a number of seconds"),
            ("timeout in full-width digits", ["--timeout", "３"], "is not a number of seconds"),
        ]
        for legend, argv, words in cases:
            with self.subTest(legend), mock.patch("sys.stderr", new_callable=io.StringIO) as said:
                with self.assertRaises(SystemExit) as raised:
                    options.parse(argv)
                self.assertEqual(raised.exception.code, USAGE)
                self.assertIn(words, said.getvalue())
                self.assertNotIn("Traceback", said.getvalue())

    def test_an_invalid_gondrel_gpsd_is_refused_naming_the_variable(self):
        for value in ("127.0.0.1:0", "127.0.0.1:47779x", "a:b:c"):
            with self.subTest(value), mock.patch.dict(os.environ, {"GONDREL_GPSD": value}):
                for argv in (["--gpsd"], []):
                    with self.assertRaises(LauncherError) as raised:
                        options.default_gpsd() if not argv else options.parse(argv)
                    self.assertEqual(USAGE, raised.exception.exit_code)
                    self.assertIn(
                        f"GONDREL_GPSD is not a gpsd address: '{value}'", str(raised.exception)
                    )
                    self.assertNotIn("2947", str(raised.exception).split("unset it")[0])
                # A serial source has no use for it: nothing to refuse.
                self.assertEqual("replay", options.parse(["--replay", "a.nmea"]).source)
        with mock.patch.dict(os.environ, {"GONDREL_GPSD": "[::1]:3000"}):
            self.assertEqual(("::1", 3000), options.parse(["--gpsd"]).gpsd)


class AddressesAndFiles(unittest.TestCase):
    def test_gpsd_addresses(self):
        cases = [
            ("host only", "gps.local", ("gps.local", 2947), "gps.local:2947"),
            ("host and port", "127.0.0.1:4000", ("127.0.0.1", 4000), "127.0.0.1:4000"),
            ("bare IPv6", "::1", ("::1", 2947), "[::1]:2947"),
            ("bracketed IPv6 and port", "[fe80::1]:3000", ("fe80::1", 3000), "[fe80::1]:3000"),
            ("scoped IPv6", "[fe80::1%eth0]:3000", ("fe80::1%eth0", 3000), "[fe80::1%eth0]:3000"),
            (
                "a label of 63",
                "a" * 63 + ".local",
                ("a" * 63 + ".local", 2947),
                "a" * 63 + ".local:2947",
            ),
        ]
        for legend, text, parsed, driver_text in cases:
            with self.subTest(legend):
                self.assertEqual(options.parse_gpsd_address(text), parsed)
                self.assertEqual(options.gpsd_for_driver(*parsed), driver_text)
        for bad in (
            "",
            "host:",
            "host:port",
            "a b:1",
            "host:2947:x",
            "h:４８",
            "a" * 64,
            "[" + "a" * 64 + "]",
            "[fe80::1%" + "a" * 64 + "]",
        ):
            with self.subTest(bad=bad), self.assertRaises(ValueError):
                options.parse_gpsd_address(bad)

    def test_port_of_settings_file_read_as_gondrel_reads_it(self):
        comment = "# " + "x" * 80  # longer than one 71-character read
        cases = [
            ("editor's file", editor_file("COM3:", "n"), "COM3:"),
            ("CR LF and trailing blanks", "# a\r\nCOM1:   \r\nn\r\n", "COM1:"),
            ("empty lines skipped", "\n\r\n#\nAPI\n", "API"),
            ("cut to 9 characters", "COM123456789\n", "COM123456"),
            ("leading blank counts", " COM1:\n", " COM1:"),
            ("long comment's rest is a setting line", comment + "\nCOM1:\n", "x" * 9),
            ("only comments", "# a\n# b\n", None),
        ]
        for legend, text, port in cases:
            with self.subTest(legend):
                self.assertEqual(settings.settings_from_text(text)[0], port)
        self.assertIsNone(settings.read_settings_ini("/nonexistent/settings.ini"))

    def test_all_six_settings_of_a_settings_file(self):
        cases = [
            (
                "editor's defaults",
                EDITOR_DEFAULTS,
                (
                    "API",
                    {
                        "map_type": "n",
                        "lite": True,
                        "bluetooth": False,
                        "coordinates": False,
                        "verify": False,
                    },
                ),
            ),
            (
                "any map letter; a blank before 1 is off",
                "COM1:\nx\n 1\n1\n",
                ("COM1:", {"map_type": "x", "lite": False, "bluetooth": True}),
            ),
            (
                "comments and empty lines between",
                "P\n#\n\ns\r\n\r\n1\n",
                ("P", {"map_type": "s", "lite": True}),
            ),
            (
                "lines after the sixth ignored",
                "P\nn\n0\n0\n0\n0\n1\n",
                (
                    "P",
                    {
                        "map_type": "n",
                        "lite": False,
                        "bluetooth": False,
                        "coordinates": False,
                        "verify": False,
                    },
                ),
            ),
            ("no setting line", "# a\n", (None, {})),
        ]
        for legend, text, parsed in cases:
            with self.subTest(legend):
                self.assertEqual(settings.settings_from_text(text), parsed)

    def test_byte_order_mark_at_the_start_of_the_settings_file_is_skipped(self):
        bom = b"\xef\xbb\xbf"
        cases = [
            ("before the editor's comment", bom + editor_file("COM3:").encode(), "COM3:"),
            ("before the port line", bom + b"COM4:\n", "COM4:"),
            ("before an empty line", bom + b"\nAPI\n", "API"),
            ("only the mark", bom, None),
            (
                "not at the start: part of the line",
                b"# x\n" + bom + b"COM5:\n",
                "\xef\xbb\xbfCOM5:",
            ),
        ]
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "settings.ini")
            for legend, content, port in cases:
                with self.subTest(legend):
                    with open(path, "wb") as f:
                        f.write(content)
                    self.assertEqual(settings.read_settings_ini(path)[0], port)

    def test_shortcut_files(self):
        target = r"Z:\home\me\.local\lib\gondrel\Gondrel.exe"
        quoted = f'"{target}"'
        cases = [
            (
                "editor's shortcut",
                f"{len(quoted)}#{quoted} COM1: n 0 0 0 1",
                (target, "COM1: n 0 0 0 1"),
            ),
            (
                "spaces in the target",
                '14#"C:\\A B\\G.exe" API s 1 0 0 1',
                ("C:\\A B\\G.exe", "API s 1 0 0 1"),
            ),
            ("length too short", f"{len(quoted) - 1}#{quoted} API", None),
            ("no length", f"#{quoted} API", None),
            ("not quoted", "5#G.exe API", None),
        ]
        for legend, text, parsed in cases:
            with self.subTest(legend):
                self.assertEqual(settings.parse_shortcut(text), parsed)

    def test_shortcut_found_by_name_in_the_prefix_start_menu(self):
        with tempfile.TemporaryDirectory() as prefix:
            folder = os.path.join(prefix, "drive_c", "users", "someone", *settings.PROGRAMS_FOLDER)
            os.makedirs(folder)
            with open(os.path.join(folder, "Car.lnk"), "wb") as file:
                file.write(b'7#"G.exe" API n 0 0 0 1')
            found = settings.find_shortcut(prefix, "car")
            self.assertEqual(found[1:], ("G.exe", "API n 0 0 0 1"))
            with self.assertRaises(LauncherError) as raised:
                settings.find_shortcut(prefix, "Bike")
            self.assertIn("Car", str(raised.exception))

    def test_window_driver_records_are_unescaped(self):
        records = windriver.records("0x1\tGondrel\tN48\u00b0 a\\tb\\\\c\\n\n\n0x2\t\t\n")
        self.assertEqual(records, [["0x1", "Gondrel", "N48\u00b0 a\tb\\c\n"], ["0x2", "", ""]])


class SourceChecks(unittest.TestCase):
    def assertFault(self, call, exit_code, *words):
        with self.assertRaises(LauncherError) as raised:
            call()
        self.assertEqual(raised.exception.exit_code, exit_code)
        for word in words:
            self.assertIn(word, str(raised.exception))

    def test_device_faults(self):
        self.assertFault(
            lambda: relay.check_device("/dev/ttyUSB97"), SOURCE, "No such device: /dev/ttyUSB97"
        )
        with tempfile.NamedTemporaryFile() as plain:
            self.assertFault(
                lambda: relay.check_device(plain.name), SOURCE, "not a serial device", "--replay"
            )

    @unittest.skipIf(os.geteuid() == 0, "root opens any device")
    def test_device_without_permission_names_its_group(self):
        main, side = pty.openpty()
        path = os.ttyname(side)
        try:
            os.chmod(path, 0)
            self.assertFault(
                lambda: relay.check_device(path), SOURCE, "No permission", "usermod -aG"
            )
        finally:
            os.close(main)
            os.close(side)

    def test_usable_pseudo_terminal_passes(self):
        main, side = pty.openpty()
        try:
            self.assertEqual(
                relay.check_device(os.ttyname(side)), os.path.realpath(os.ttyname(side))
            )
        finally:
            os.close(main)
            os.close(side)

    def test_gpsd_not_running(self):
        with socket.socket() as probe:  # a port that nothing listens on
            probe.bind(("127.0.0.1", 0))
            port = probe.getsockname()[1]
        self.assertFault(
            lambda: relay.check_gpsd("127.0.0.1", port),
            GPSD,
            f"gpsd is not running at 127.0.0.1:{port}",
        )

    def test_gpsd_host_that_does_not_resolve_is_named_as_such(self):
        self.assertFault(
            lambda: relay.check_gpsd("nosuchhost.invalid", 2947),
            GPSD,
            "Cannot find the gpsd host nosuchhost.invalid",
            "--gpsd",
        )
        with self.assertRaises(LauncherError) as raised:
            relay.check_gpsd("nosuchhost.invalid", 2947)
        self.assertNotIn("start it", str(raised.exception))

    def test_no_source_and_no_gpsd_lists_the_choices_and_the_receivers_present(self):
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            port = probe.getsockname()[1]
        with tempfile.TemporaryDirectory() as dev:
            for name in ("ttyUSB0", "ttyACM1", "rfcomm0"):
                open(os.path.join(dev, name), "w").close()
            os.makedirs(os.path.join(dev, "by-id"))
            os.symlink(os.path.join(dev, "ttyUSB0"), os.path.join(dev, "by-id", "usb-GPS"))
            patterns = tuple(
                os.path.join(dev, pattern)
                for pattern in ("ttyUSB*", "ttyACM*", "rfcomm*", "by-id/*")
            )
            with mock.patch.object(relay, "RECEIVER_PATTERNS", patterns):
                self.assertFault(
                    lambda: relay.check_gpsd("127.0.0.1", port, chosen=False),
                    GPSD,
                    "--device PATH",
                    "--gpsd",
                    "--replay FILE",
                    f"{dev}/ttyUSB0, "
                    f"{dev}/ttyACM1, {dev}/rfcomm0, {dev}/by-id/usb-GPS (= {dev}/ttyUSB0)",
                )
            with mock.patch.object(relay, "RECEIVER_PATTERNS", (f"{dev}/none*",)):
                self.assertFault(
                    lambda: relay.check_gpsd("127.0.0.1", port, chosen=False),
                    GPSD,
                    "No device that looks like a receiver",
                )

    def test_gondrel_programs_is_used_or_refused_by_every_copy(self):
        with tempfile.TemporaryDirectory() as folder:
            programs = os.path.join(folder, "bin")
            os.makedirs(programs)
            with mock.patch.dict(os.environ, {"GONDREL_PROGRAMS": programs}):
                self.assertFault(prefix.find_layout, WINE, "GONDREL_PROGRAMS", programs)
                open(os.path.join(programs, "gondrel.exe"), "w").close()
                self.assertEqual(programs, prefix.find_layout().programs)
                installed = os.path.join(folder, "lib", "gondrel")
                os.makedirs(installed)
                open(os.path.join(installed, "gondrel.exe"), "w").close()
                environment = os.path.join(installed, "venv")
                package = os.path.join(environment, "lib", "python3", "site-packages", "p")
                with mock.patch.object(sys, "prefix", environment), mock.patch.object(
                    contract, "_PACKAGE", package
                ):
                    found = prefix.find_layout()
                self.assertEqual(programs, found.programs)
                self.assertEqual(
                    os.path.join(installed, "helpers", "windriver.exe"), found.windriver
                )

    def test_wine_missing(self):
        with mock.patch.object(wine, "LOADERS", ("/nonexistent/wine64", "no-such-wine")):
            self.assertFault(
                lambda: wine.find("/tmp/prefix"),
                WINE,
                "Wine is not installed",
                "apt install wine64",
            )

    def test_missing_recording(self):
        self.assertFault(
            lambda: relay.check_recording("/nonexistent.nmea"), SOURCE, "No such recording"
        )

    def test_a_display_without_an_x_server_is_refused_with_the_way_out(self):
        folder = tempfile.mkdtemp()
        self.addCleanup(os.rmdir, folder)
        with socket.socket(socket.AF_UNIX) as local, socket.socket() as tcp:
            local.bind(os.path.join(folder, "X5"))
            self.addCleanup(os.remove, os.path.join(folder, "X5"))
            local.listen()
            tcp.bind(("127.0.0.1", 0))
            tcp.listen()
            tcp_display = f"127.0.0.1:{tcp.getsockname()[1] - prefix._X_TCP_BASE}"
            with mock.patch.object(prefix, "_X_SOCKETS", os.path.join(folder, "X{}")):
                for display, reachable in [
                    (":5", True),
                    (":5.0", True),
                    ("unix:5", True),
                    (":6", False),
                    (tcp_display, True),
                    ("an odd form", True),
                ]:
                    with self.subTest(display):
                        self.assertEqual(reachable, prefix.display_reachable(display))
                with mock.patch.dict(os.environ, {"DISPLAY": ":6"}):
                    self.assertFault(
                        lambda: session._graphics(options.Request()),
                        USAGE,
                        "The display :6 (DISPLAY) cannot be reached",
                        "--headless",
                    )
                    self.assertEqual(
                        ("null", ""), session._graphics(options.Request(headless=True))
                    )
        self.assertFalse(prefix.display_reachable(tcp_display))  # its listener has closed


class OptionDescriptions(unittest.TestCase):
    def test_bluetooth_is_described_as_the_stand_in_s_radio_wherever_it_is_described(self):
        repo = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
        places = [("gondrel --help", options.build_parser().format_help())]
        for name in ["README.md"] + sorted(os.listdir(os.path.join(repo, "docs"))):
            if name.endswith(".md"):
                path = os.path.join(repo, name if name == "README.md" else "docs/" + name)
                with open(path, encoding="utf-8") as file:
                    places.append((name, file.read()))
        described = 0
        for name, text in places:
            # A paragraph, a table row or an option's help: text between blank lines or
            # table rows, and an option's help up to the next option.
            for piece in re.split(r"\n\s*\n|\n(?=\|)|\n(?=  --)", text):
                if "--bluetooth" in piece and "--bluetooth]" not in piece:
                    described += 1
                    with self.subTest(name, text=piece[:60]):
                        self.assertRegex(
                            " ".join(piece.split()), r"stand-in.{0,80}(not a real|no real)"
                        )
        self.assertGreaterEqual(described, 3)


if __name__ == "__main__":
    unittest.main()
