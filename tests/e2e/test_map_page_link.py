"""A map link from a real Gondrel run opens the map page at the position Gondrel reported:
the link copied on the clipboard (and the one the launcher's --open hands to the browser),
with its host replaced by a local nginx and php-fpm serving the page, in headless Chromium
with local tiles."""
import os
import shutil
import stat
import subprocess
import sys
import tempfile

try:
    import selenium  # noqa: F401
except ImportError:  # python3-selenium is Debian's: run again with Debian's Python
    if sys.executable != "/usr/bin/python3" and os.path.exists("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    raise

import contextlib  # noqa: E402

import gondrel_e2e as e2e  # noqa: E402
from gondrel_e2e import nmea_expect as expect  # noqa: E402
from gondrel_e2e import wd  # noqa: E402
import prefix_reset  # noqa: E402
from wine_env import REPO  # noqa: E402

sys.path.insert(0, os.path.join(REPO, "web", "tests", "support"))

from page_fixture import MapPage, tile_and_pixel  # noqa: E402

LAUNCHER = os.path.join(REPO, "bin", "gondrel")
PLACEHOLDER = "map.gondrel.example"
os.environ.setdefault("GONDREL_MAP_SCRATCH", e2e.env().scratch)  # the servers' files


class MapPageLinkTests(e2e.E2ETestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.page = MapPage("e2e-map").__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.page.__exit__()
        super().tearDownClass()

    def gondrel_link(self, arguments, recording):
        """Runs Gondrel on the recording up to its first fix; (clipboard text, lat, lon)."""
        wd.clear_clipboard()
        lines = expect.read_lines(e2e.sample(recording))
        line, lat, lon = expect.first_fix(lines, True)
        with contextlib.ExitStack() as stack:
            port = stack.enter_context(e2e.PtyPort())
            run = e2e.GondrelRun(arguments)
            stack.callback(run.close)
            run.wait_status(e2e.WAITING)
            port.replay(e2e.sample(recording), "--until", line)
            box = wd.wait_message_box(e2e.SUCCESS_CAPTION)
            copied = wd.clipboard()
            wd.answer(box)
            self.assertEqual(0, run.wait_exit())
        return copied, lat, lon

    def local(self, link):
        prefix = "http://" + e2e.env().map_host + "/"
        self.assertTrue(link.startswith(prefix), link)
        return self.page.server.url("/" + link[len(prefix) :])

    def assertPageAt(self, link, lat, lon, source, lite):
        """The page of the link shows Gondrel's position: marker, texts, the right tile."""
        shown_lat, shown_lon = (float(v.split("=")[1]) for v in link.split("?")[1].split("&")[:2])
        self.assertAlmostEqual(lat, shown_lat, delta=5e-7)  # the link's six decimals
        self.assertAlmostEqual(lon, shown_lon, delta=5e-7)
        page = self.page
        page.tiles.take_requests()
        page.driver.get(self.local(link))
        self.assertEqual(
            expect.coordinates_text(shown_lat, shown_lon),
            page.driver.find_element("css selector", ".dms").text,
        )
        zoom = 16 if lite else 17
        (x, y), (px, py) = tile_and_pixel(shown_lat, shown_lon, zoom)
        if lite:
            page.wait_for("return document.images.length && document.images[0].complete")
            pin = page.driver.find_element("css selector", ".pin").rect
            centre = {"x": pin["x"] + pin["width"] / 2, "y": pin["y"] + pin["height"] / 2}
        else:
            page.wait_for("return window.gondrelMap && window.gondrelMap.ready")
            page.wait_for(
                "return !document.querySelector('.leaflet-tile:not(.leaflet-tile-loaded)')"
            )
            centre = page.marker_state()
            self.assertAlmostEqual(shown_lat, centre["lat"], places=9)
            self.assertAlmostEqual(shown_lon, centre["lon"], places=9)
        tile = page.tile_rect(source, zoom, x, y)
        self.assertIsNotNone(tile, "the position's tile is not shown")
        self.assertAlmostEqual(tile["left"] + px, centre["x"], delta=1.5)
        self.assertAlmostEqual(tile["top"] + py, centre["y"], delta=1.5)
        self.assertIn((source, zoom, x, y), page.tiles.take_requests())

    def test_link_of_a_real_run_opens_at_the_reported_position(self):
        cases = [
            ("full page, normal map", "n", False, "st-teseo-liv3f.log"),
            ("lite page, satellite, southern hemisphere", "s", True, "bu353s4.log"),
        ]
        for legend, map_type, lite, recording in cases:
            with self.subTest(legend):
                copied, lat, lon = self.gondrel_link(
                    "COM5: %s %s 0 0 1" % (map_type, "1" if lite else "0"), recording
                )
                self.assertEqual(
                    expect.map_link(e2e.env().map_host, lat, lon, map_type, lite), copied
                )
                self.assertPageAt(copied, lat, lon, map_type, lite)

    def test_launcher_open_hands_the_link_to_the_browser(self):
        folder = tempfile.mkdtemp(dir=e2e.env().scratch)
        opened = os.path.join(folder, "opened")
        fake = os.path.join(folder, "xdg-open")
        with open(fake, "w", encoding="utf-8") as script:
            script.write('#!/bin/sh\nprintf %%s "$1" > "%s"\n' % opened)
        os.chmod(fake, stat.S_IRWXU)
        env = dict(
            os.environ,
            GONDREL_PREFIX=e2e.env().prefix,
            GONDREL_PROGRAMS=e2e.env().bin,
            PATH=folder + ":" + os.environ.get("PATH", "/usr/bin:/bin"),
        )
        env.pop("DISPLAY", None)
        # --open needs a desktop session: a Wayland one's name stands for it (only the
        # fake xdg-open and the clipboard tool would talk to it), and Gondrel runs headless.
        env["WAYLAND_DISPLAY"] = "wayland-gondrel-test"
        recording = e2e.sample("bu353s4.log")
        try:
            result = subprocess.run(
                [
                    LAUNCHER,
                    "--timeout",
                    "120",
                    "--replay",
                    recording,
                    "--headless",
                    "--open",
                    "--map-type",
                    "h",
                ],
                stdin=subprocess.DEVNULL,
                capture_output=True,
                env=env,
                timeout=300,
            )
        finally:
            prefix_reset.after_launcher(["COM5"])
        err = result.stderr.decode("utf-8")
        self.assertEqual(0, result.returncode, err)
        link = result.stdout.decode("utf-8").strip()
        with open(opened, encoding="utf-8") as given:
            self.assertEqual(link, given.read())
        notes = err.count("opens only where the map page is served")
        self.assertEqual(1 if e2e.env().map_host == PLACEHOLDER else 0, notes, err)
        lat, lon = (float(v.split("=")[1]) for v in link.split("?")[1].split("&")[:2])
        self.assertPageAt(link, lat, lon, "h", False)
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    e2e.main()
