"""The GPS driver path ("API"): gondrel.exe loads gpsapi.dll, which reads a private gpsd
started here (gpsd's own gpsfake, replaying a recording on a loopback port of its own).
What Gondrel reports is compared with what gpsd itself sent during the run, as a second
client (gpspipe) saw it."""

import json
import os
import re
import shutil
import subprocess
import tempfile

import gondrel_e2e as e2e
from gondrel_launcher.wine import windows_path
from private_gpsd import free_port, start_gpsfake, stop_process_group
from shared_names import GONDREL

DRIVER_ARGS = "API n 0 0 0 1"  # the driver, map link of type n, verify GPS data
DLL_FAILED = GONDREL.string("IDS_DLL_LOADING_FAILED")
OPEN_FAILED = GONDREL.string("IDS_DEVICE_OPENING_FAILED")
LINK = re.compile(r"lat=(-?\d+\.\d{6})&lon=(-?\d+\.\d{6})&")


def no_fix_recording(folder):
    """An NMEA file of a receiver that never gets a fix: gpsd reports mode 1 only."""

    def sentence(body):
        checksum = 0
        for c in body.encode("ascii"):
            checksum ^= c
        return "$%s*%02X\r\n" % (body, checksum)

    path = os.path.join(folder, "no-fix.nmea")
    with open(path, "w", newline="") as f:
        for second in range(10):
            time = "1200%02d.00" % second
            f.write(sentence("GPGGA,%s,,,,,0,00,99.9,,M,,M,," % time))
            f.write(sentence("GPRMC,%s,V,,,,,,,010124,,,N" % time))
    return path


class Gpsd:
    """gpsfake (and with it gpsd) on a loopback port, replaying a recording in a loop, and
    gpspipe writing down every JSON report that gpsd sends."""

    def __init__(self, recording, port=None):
        self.recording = recording
        self.port = port or free_port()
        self.address = "127.0.0.1:%d" % self.port
        self.folder = tempfile.mkdtemp(prefix="gpsd-", dir=e2e.env().scratch)
        self.reports = os.path.join(self.folder, "reports.jsonl")
        self.processes = []

    def _start(self, argv, log):
        out = open(os.path.join(self.folder, log), "wb")
        process = subprocess.Popen(
            argv, stdin=subprocess.DEVNULL, stdout=out, stderr=out, start_new_session=True
        )
        out.close()
        self.processes.append(process)
        return process

    def start(self):
        gpsfake, _ = start_gpsfake(
            self.recording, self.port, os.path.join(self.folder, "gpsfake.log")
        )
        self.processes.append(gpsfake)
        self._start(["gpspipe", "-w", "-o", self.reports, self.address], "gpspipe.log")
        return self

    def positions(self):
        """Every position of a fix (mode 2 or 3) that gpsd has reported so far."""
        if not os.path.exists(self.reports):
            return []
        found = []
        with open(self.reports, "rb") as f:
            for line in f:
                try:
                    report = json.loads(line)
                except ValueError:
                    continue  # a line gpspipe is still writing
                if (
                    report.get("class") == "TPV"
                    and report.get("mode", 0) >= 2
                    and "lat" in report
                    and "lon" in report
                ):
                    found.append((report["lat"], report["lon"]))
        return found

    def stop(self):
        """Ends gpsfake, gpsd and gpspipe, the way a user's kill would."""
        for process in self.processes:
            stop_process_group(process)
        self.processes = []

    def close(self):
        self.stop()
        shutil.rmtree(self.folder, ignore_errors=True)


class GpsDriverPath(e2e.E2ETestCase):
    def gpsd(self, recording, port=None):
        gpsd = Gpsd(recording, port)
        self.addCleanup(gpsd.close)
        return gpsd.start()

    def start_driver_run(self, gpsd_address, folder=None, extra_env=None):
        environment = {"GONDREL_GPSD": gpsd_address}
        environment.update(extra_env or {})
        return self.start_gondrel(DRIVER_ARGS, folder, environment)

    def assert_reports_a_position_of(self, run, gpsd):
        """The run ends with the map link of one of the positions gpsd reported."""
        box = e2e.wd.wait_message_box(e2e.SUCCESS_CAPTION, timeout=30)
        self.assertEqual(box.text, e2e.nmea_expect.URL_MESSAGE)
        link = e2e.wd.clipboard()
        found = LINK.search(link or "")
        self.assertIsNotNone(found, "clipboard: %r" % link)
        lat, lon = float(found.group(1)), float(found.group(2))
        self.assertEqual(link, e2e.nmea_expect.map_link(e2e.env().map_host, lat, lon, "n"))

        def reported():
            return [
                p for p in gpsd.positions() if abs(p[0] - lat) <= 1e-6 and abs(p[1] - lon) <= 1e-6
            ]

        e2e.wait_until(
            reported,
            10,
            what="gpsd to have reported %s, %s (it reported %s)"
            % (lat, lon, gpsd.positions()[-5:]),
        )
        e2e.wd.answer(box)
        self.assertEqual(run.wait_exit(), 0)

    def assert_error_ends_run(self, run, text):
        box = e2e.wd.wait_message_box(e2e.ERROR_CAPTION)
        self.assertEqual(box.text, text)
        self.assertEqual(run.status(), e2e.CONNECTING)
        e2e.wd.answer(box)
        self.assertEqual(run.wait_exit(), 0)
        self.assertIsNone(e2e.wd.clipboard())

    def test_clipboard_holds_a_position_that_gpsd_reported(self):
        gpsd = self.gpsd(e2e.sample("bu353s4.log"))  # southern and eastern hemispheres
        run = self.start_driver_run(gpsd.address)
        self.assert_reports_a_position_of(run, gpsd)

    def test_install_without_the_driver_dll(self):
        with e2e.InstallCopy(omit=["gpsapi.dll"]) as install:
            run = self.start_driver_run(free_port_address(), install.path)
            self.assert_error_ends_run(run, DLL_FAILED)

    def test_driver_dll_without_GPSGetPosition_opens_no_device(self):
        test_dll = os.path.join(os.path.dirname(e2e.env().bin), "testing", "nopoll", "gpsapi.dll")
        with e2e.InstallCopy(omit=["gpsapi.dll"]) as install:
            shutil.copy2(test_dll, install.path)
            calls = os.path.join(install.path, "calls.txt")
            run = self.start_driver_run(
                free_port_address(), install.path, {"GONDREL_GPSAPI_CALL_LOG": windows_path(calls)}
            )
            self.assert_error_ends_run(run, DLL_FAILED)
            with open(calls) as f:
                self.assertEqual(f.read(), "loaded\n", "the test copy was loaded, and no more")

    def test_no_gpsd_running_fails_the_device_open(self):
        run = self.start_driver_run(free_port_address())
        self.assert_error_ends_run(run, OPEN_FAILED)

    def test_stop_while_waiting_ends_with_0(self):
        gpsd = self.gpsd(no_fix_recording(e2e.env().scratch))
        run = self.start_driver_run(gpsd.address)
        run.wait_status(e2e.WAITING)
        run.lamp_changes(2)  # polls go on without a fix
        run.press_stop()
        self.assertEqual(run.wait_exit(), 0)
        self.assertIsNone(e2e.wd.clipboard())

    def test_gpsd_killed_while_waiting_then_back(self):
        first = self.gpsd(no_fix_recording(e2e.env().scratch))
        run = self.start_driver_run(first.address)
        run.wait_status(e2e.WAITING)
        first.stop()
        # Gondrel goes on polling the driver, and the lamp goes on blinking.
        run.lamp_changes(4)
        self.assertTrue(run.running())
        self.assertEqual(run.status(), e2e.WAITING)

        # gpsd comes back on the same address, now with fixes.
        second = self.gpsd(e2e.sample("bu353s4.log"), first.port)
        self.assert_reports_a_position_of(run, second)


def free_port_address():
    return "127.0.0.1:%d" % free_port()


if __name__ == "__main__":
    e2e.main()
