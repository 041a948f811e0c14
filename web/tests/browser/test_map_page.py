"""The map page in headless Chromium, served by nginx and php-fpm, with tiles from a local
tile server: the marker sits at the link's position, each map type loads its own source,
browsing the map breaks no rule of the page's policy, the lite page has no script and its
marker on the computed pixel in the middle of its view on a handheld's screen, it reads
right in a text browser and an HTML 4 validator, and hostile links neither run nor inject
anything."""
import html
import os
import shutil
import subprocess
import sys
import unittest
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

import browser  # noqa: E402
from page_fixture import MapPage, fetch, scratch_dir, tile_and_pixel  # noqa: E402

FULL_ZOOM, LITE_ZOOM = 17, 16
SOURCES = {"n": {"n"}, "s": {"s"}, "h": {"h", "h-roads", "h-labels"}, "p": {"p"}}
TYPE_NAMES = {"n": "Normal", "s": "Satellite", "h": "Hybrid", "p": "Physical"}
MARGIN = 64  # the least distance of the lite view's marker from the view's edges
# Debian's HTML 4.01 DTD and its SGML declaration, for the validator.
W3C_DTD = "/usr/share/xml/w3c-sgml-lib/schema/dtd"


def handheld(driver, width, height):
    """A phone's or handheld's screen: its width in CSS pixels, the page's viewport tag honoured."""
    driver.execute_cdp_cmd(
        "Emulation.setDeviceMetricsOverride",
        {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": True},
    )


def world_pixel(lat, lon, zoom):
    """The position's pixel in the whole world map of the zoom, latitude held to the
    square's Mercator range (the marker of a position beyond sits on the world's edge)."""
    (x, y), (px, py) = tile_and_pixel(max(-85.0511287798, min(85.0511287798, lat)), lon, zoom)
    return x * 256 + px, y * 256 + py


VIEW_GEOMETRY = """
    var view = document.querySelector('.view').getBoundingClientRect();
    var pin = document.querySelector('.view .pin').getBoundingClientRect();
    var x = pin.left + pin.width / 2, y = pin.top + pin.height / 2;
    // What shows at the view's corners and the middles of its edges, a pixel inside.
    var points = [[view.left + 1, view.top + 1], [view.right - 2, view.top + 1],
                  [view.left + 1, view.bottom - 2], [view.right - 2, view.bottom - 2],
                  [x, view.top + 1], [x, view.bottom - 2], [view.left + 1, y], [view.right - 2, y]];
    return {view: {left: view.left, top: view.top, right: view.right, bottom: view.bottom},
            pin: {x: x, y: y}, pageWidth: document.documentElement.scrollWidth,
            points: points.map(function (p) {
              var tiles = document.elementsFromPoint(p[0], p[1]).filter(function (e) {
                return e.tagName === 'IMG' && e.complete && e.naturalWidth > 0; });
              return {x: p[0], y: p[1], tiles: tiles.length}; })};"""


class MapPageTests(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.page = MapPage("browser").__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.page.__exit__()

    def assertNoConsoleErrors(self):
        self.assertEqual([], browser.console_errors(self.page.driver))

    def test_full_page_marker_at_the_position(self):
        cases = [  # query, lat, lon, source, coordinates text
            (
                "lat=55.755800&lon=37.617600&t=n",
                55.7558,
                37.6176,
                "n",
                "N55°45'20.88\" E37°37'3.36\"",
            ),
            (
                "lat=-33.868800&lon=151.209300&t=s",
                -33.8688,
                151.2093,
                "s",
                "S33°52'7.68\" E151°12'33.48\"",
            ),
            ("lat=51.500000&lon=-0.127500", 51.5, -0.1275, "n", "N51°30'0.00\" W0°7'39.00\""),
            ("lat=59.999999&lon=1.000000&t=h", 59.999999, 1.0, "h", "N59°59'60.00\" E1°0'0.00\""),
        ]
        for query, lat, lon, source, dms in cases:
            with self.subTest(query):
                self.page.open(query)
                state = self.page.marker_state()
                self.assertAlmostEqual(lat, state["lat"], places=9)
                self.assertAlmostEqual(lon, state["lon"], places=9)
                # On the page: the marker's centre is the position's pixel of its tile.
                (x, y), (px, py) = tile_and_pixel(lat, lon, FULL_ZOOM)
                tile = self.page.tile_rect(source, FULL_ZOOM, x, y)
                self.assertIsNotNone(tile, "the position's tile is not shown")
                self.assertAlmostEqual(tile["left"] + px, state["x"], delta=1.5)
                self.assertAlmostEqual(tile["top"] + py, state["y"], delta=1.5)
                driver = self.page.driver
                self.assertEqual(dms, driver.find_element("css selector", ".dms").text)
                self.assertEqual(
                    "%.6f, %.6f" % (lat, lon), driver.find_element("css selector", "#decimal").text
                )
                self.assertEqual(
                    "geo:%.6f,%.6f" % (lat, lon),
                    driver.find_element("css selector", "a.geo").get_attribute("href"),
                )
                self.assertIn(
                    "mlat=%.6f&mlon=%.6f" % (lat, lon),
                    driver.find_element("css selector", "a.osm").get_attribute("href"),
                )
                self.assertTrue(
                    driver.find_element("css selector", ".leaflet-control-scale").is_displayed()
                )
                self.assertNoConsoleErrors()

    def test_each_map_type_asks_its_own_source(self):
        lat, lon = 48.137154, 11.576124
        (x, y), _ = tile_and_pixel(lat, lon, FULL_ZOOM)
        cases = [("n", "n"), ("s", "s"), ("h", "h"), ("p", "p"), ("x", "n"), ("", "n"), ("N", "n")]
        for letter, expected in cases:
            with self.subTest(letter):
                self.page.open("lat=%f&lon=%f&t=%s" % (lat, lon, letter))
                # Tile services learn the site, never the link with its position.
                self.assertEqual({self.page.server.url("/")}, self.page.tiles.take_referrers())
                asked = self.page.tiles.take_requests()
                self.assertEqual(SOURCES[expected], {source for source, *_ in asked})
                self.assertIn((expected, FULL_ZOOM, x, y), asked)
                credit = self.page.driver.find_element(
                    "css selector", ".leaflet-control-attribution"
                ).text
                self.assertIn(
                    {
                        "n": "OpenStreetMap contributors",
                        "s": "Esri",
                        "h": "Esri",
                        "p": "OpenTopoMap",
                    }[expected],
                    credit,
                )

    def test_switching_the_map_type(self):
        self.page.open("lat=48.137154&lon=11.576124&t=n")
        self.page.driver.find_element(
            "xpath", "//label[.//span[normalize-space()='Physical']]//input"
        ).click()
        self.page.wait_for("return window.gondrelMap.type === 'p'")
        self.page.wait_for(
            "return !document.querySelector('.leaflet-tile:not(.leaflet-tile-loaded)')"
        )
        self.assertIn("p", {source for source, *_ in self.page.tiles.take_requests()})
        self.assertTrue(self.page.driver.current_url.endswith("t=p"))
        self.assertIn(
            "OpenTopoMap",
            self.page.driver.find_element("css selector", ".leaflet-control-attribution").text,
        )

    def type_radio(self, name):
        return self.page.driver.find_element(
            "xpath", "//label[.//span[normalize-space()='%s']]//input" % name
        )

    def settle(self):
        """Waits until every tile layer of the map has loaded the tiles of its view and
        removed all others (Leaflet blanks a tile that it removes), a type change done."""
        self.page.wait_for(
            """
            var state = window.gondrelMap, layers = [];
            if (state.map.getZoom() !== Math.round(state.map.getZoom())) { return false; }
            state.map.eachLayer(function (l) { if (l._tiles) { layers.push(l); } });
            return layers.length > 0 && layers.every(function (l) {
              var keys = Object.keys(l._tiles);
              return keys.length > 0 && keys.every(function (k) {
                return l._tiles[k].current && l._tiles[k].loaded; }); });"""
        )

    def test_zooming_panning_and_every_type_keep_the_console_empty(self):
        self.page.open("lat=48.137154&lon=11.576124&t=n")
        driver = self.page.driver
        zoom = FULL_ZOOM
        for button, step in (("out", -1), ("out", -1), ("out", -1), ("in", 1)):
            driver.find_element("css selector", ".leaflet-control-zoom-" + button).click()
            zoom += step
            # Leaflet starts a zoom on the next frame, and ignores a click while it zooms.
            self.page.wait_for("return window.gondrelMap.map.getZoom() === %d" % zoom)
            self.settle()
        for offset in ([900, 600], [-1800, 0], [900, -600]):
            driver.execute_script(
                "window.gondrelMap.map.panBy(arguments[0], {animate: false})", offset
            )
            self.settle()
        for letter in "shpn":
            self.type_radio(TYPE_NAMES[letter]).click()
            self.page.wait_for("return window.gondrelMap.type === '%s'" % letter)
            self.settle()
        asked = {source for source, *_ in self.page.tiles.take_requests()}
        self.assertEqual(set().union(*SOURCES.values()), asked)
        self.assertNoConsoleErrors()

    def test_a_type_chosen_at_a_zoom_it_lacks_zooms_out_to_its_deepest(self):
        lat, lon = 48.137154, 11.576124
        (x, y), _ = tile_and_pixel(lat, lon, 17)
        driver = self.page.driver
        for zoom in (18, 19):
            with self.subTest(zoom):
                self.page.open("lat=%f&lon=%f&t=n" % (lat, lon))
                driver.execute_script("window.gondrelMap.map.setZoom(arguments[0])", zoom)
                self.page.wait_for("return window.gondrelMap.map.getZoom() === %d" % zoom)
                self.settle()
                self.page.tiles.take_requests()
                physical = self.type_radio("Physical")
                self.assertTrue(physical.is_enabled())
                physical.click()
                self.page.wait_for("return window.gondrelMap.type === 'p'")
                self.page.wait_for("return window.gondrelMap.map.getZoom() === 17")
                self.settle()
                asked = self.page.tiles.take_requests()
                self.assertIn(("p", 17, x, y), asked)
                self.assertEqual([], [tile for tile in asked if tile[1] > 17])  # zooms it lacks
                self.assertTrue(driver.current_url.endswith("t=p"))
                self.assertNoConsoleErrors()
        # Back on Normal, the map goes as deep as Normal's source again.
        self.type_radio("Normal").click()
        self.page.wait_for("return window.gondrelMap.type === 'n'")
        self.assertEqual(19, driver.execute_script("return window.gondrelMap.map.getMaxZoom()"))

    def test_copy_button_copies_the_decimal_text(self):
        driver = self.page.driver
        driver.execute_cdp_cmd(
            "Browser.grantPermissions",
            {
                "origin": self.page.server.url(),
                "permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"],
            },
        )
        self.page.open("lat=-33.868800&lon=151.209300&t=n")
        button = driver.find_element("css selector", "#copy")
        button.click()
        self.page.wait_for("return document.getElementById('copy').textContent === 'Copied'")
        copied = driver.execute_async_script(
            "navigator.clipboard.readText()"
            ".then(arguments[0], function (e) { arguments[0]('!' + e); });"
        )
        self.assertEqual("-33.868800, 151.209300", copied)

    def assertViewCentresThePosition(self, lat, lon, source, screen_width):
        """The lite view: within the screen, the marker on the position's pixel of its tile
        and at least MARGIN pixels from every edge of the view, tiles wherever the view
        shows the world (beyond its top or bottom the background shows)."""
        geometry = self.page.driver.execute_script(VIEW_GEOMETRY)
        view, pin = geometry["view"], geometry["pin"]
        self.assertLessEqual(
            geometry["pageWidth"], screen_width, "the page is wider than the screen"
        )
        self.assertLessEqual(view["right"], screen_width)
        for edge in (
            pin["x"] - view["left"],
            view["right"] - pin["x"],
            pin["y"] - view["top"],
            view["bottom"] - pin["y"],
        ):
            self.assertGreaterEqual(edge, MARGIN)
        gx, gy = world_pixel(lat, lon, LITE_ZOOM)
        column, row = int(gx // 256) % 2**LITE_ZOOM, min(int(gy // 256), 2**LITE_ZOOM - 1)
        tile = self.page.tile_rect(source, LITE_ZOOM, column, row)
        self.assertIsNotNone(tile, "the position's tile is not shown")
        self.assertAlmostEqual(tile["left"] + gx % 256, pin["x"], delta=1.0)
        self.assertAlmostEqual(tile["top"] + gy - 256 * row, pin["y"], delta=1.0)
        for point in geometry["points"]:
            inside = 0 <= gy + point["y"] - pin["y"] < 256 * 2**LITE_ZOOM
            self.assertEqual(inside, point["tiles"] > 0, point)

    def test_lite_page_on_a_handheld(self):
        cases = [
            (55.7558, 37.6176, "n"),
            (-33.8688, 151.2093, "s"),
            (0.0, 0.0, "p"),
            (51.4779, 0.0, "n"),
            (-16.5, 180.0, "n"),
            (-16.5, -179.999999, "h"),
            (85.05, 10.0, "n"),
            (-85.05, -10.0, "s"),
            (89.9, 45.0, "n"),
            (-89.9, -179.9, "n"),
            (40.712776, -74.005974, "p"),
            (-54.8019, -68.303, "n"),
        ]
        driver = self.page.driver
        handheld(driver, 240, 320)
        try:
            for lat, lon, letter in cases:
                with self.subTest((lat, lon, letter)):
                    self.page.open(
                        "lat=%.6f&lon=%.6f&t=%s&s=1" % (lat, lon, letter), wait_map=False
                    )
                    self.assertEqual(0, driver.execute_script("return document.scripts.length"))
                    self.page.wait_for(
                        "return Array.prototype.every.call(document.images, "
                        "function (i) { return i.complete; })"
                    )
                    self.assertViewCentresThePosition(lat, lon, letter, 240)
                    self.assertEqual({self.page.server.url("/")}, self.page.tiles.take_referrers())
                    asked = self.page.tiles.take_requests()
                    self.assertEqual(
                        {letter} if letter != "h" else SOURCES["h"],
                        {source for source, *_ in asked},
                    )
                    self.assertLessEqual(len(asked), 4 * len(SOURCES[letter]))
                    self.assertNoConsoleErrors()
        finally:
            driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})

    def test_lite_page_in_html4_and_a_text_browser(self):
        """The lite page is valid HTML 4.01 but for the tiles' referrer hint, which HTML 4
        browsers skip, and a text browser shows Gondrel's own coordinates text."""
        url = self.page.url("lat=-33.868800&lon=151.209300&t=h&s=1")
        code, _, body = fetch(url)
        self.assertEqual(200, code)
        folder = scratch_dir("html4")
        self.addCleanup(shutil.rmtree, folder, True)
        with open(os.path.join(folder, "catalog"), "w", encoding="utf-8") as out:
            out.write(
                'OVERRIDE YES\nSGMLDECL "%s/sgml.dcl"\n'
                'PUBLIC "-//W3C//DTD HTML 4.01//EN" "%s/REC-html401-19991224/strict.dtd"\n'
                % (W3C_DTD, W3C_DTD)
            )
        with open(os.path.join(folder, "lite.html"), "w", encoding="utf-8") as out:
            out.write(body)
        check = subprocess.run(
            ["onsgmls", "-s", "-c", "catalog", "lite.html"],
            cwd=folder,
            capture_output=True,
            text=True,
            timeout=60,
            env=dict(os.environ, SP_CHARSET_FIXED="YES", SP_ENCODING="utf-8"),
        )
        errors = [
            line
            for line in check.stderr.splitlines()
            if 'there is no attribute "REFERRERPOLICY"' not in line
        ]
        self.assertEqual([], errors)
        dump = subprocess.run(
            ["lynx", "-dump", "-nolist", "-assume_charset=utf-8", "-display_charset=utf-8", url],
            capture_output=True,
            text=True,
            timeout=60,
            stdin=subprocess.DEVNULL,
        )
        self.assertEqual(0, dump.returncode, dump.stderr)
        lines = [line.strip() for line in dump.stdout.splitlines() if line.strip()]
        self.assertEqual(["S33°52'7.68\" E151°12'33.48\"", "-33.868800, 151.209300"], lines[:2])

    def test_full_page_without_javascript_shows_the_lite_content(self):
        with MapPage("nojs", javascript=False) as page:
            handheld(page.driver, 390, 844)
            lat, lon = 55.7558, 37.6176
            page.open("lat=%f&lon=%f&t=s" % (lat, lon), wait_map=False)
            page.wait_for(
                "return Array.prototype.every.call(document.images, "
                "function (i) { return i.complete; })"
            )
            driver = page.driver
            self.assertFalse(driver.find_element("css selector", "#map").is_displayed())
            # The view follows the texts at once, and the type links are on the first screen.
            header = driver.find_element("css selector", ".place").rect
            view = driver.find_element("css selector", ".view").rect
            self.assertLessEqual(view["y"] - (header["y"] + header["height"]), 12)
            types = driver.find_element("css selector", ".types").rect
            self.assertLessEqual(types["y"] + types["height"], 844)
            outer, self.page = self.page, page
            try:
                self.assertViewCentresThePosition(lat, lon, "s", 390)
            finally:
                self.page = outer
            self.assertFalse(driver.find_element("css selector", "#copy").is_displayed())
            self.assertIn("Esri", driver.find_element("css selector", ".attribution").text)

    def test_hostile_links(self):
        script = "<script>alert(1)</script>"
        injection = '"><img src=x onerror=alert(1) id=injected>'
        cases = [  # query, expected status
            ("lat=" + urllib.parse.quote(script) + "&lon=1", 400),
            ("lat=1&lon=" + urllib.parse.quote(injection), 400),
            ("lat=1&lon=2&t=" + urllib.parse.quote(injection), 200),
            ("lat=1&lon=2&s=" + urllib.parse.quote(script), 200),
            ("lat=1&lon=2&t=javascript:alert(1)", 200),
            ("lat=javascript:alert(1)&lon=2", 400),
            ("lat=1%00&lon=2", 400),
            ("lat=1&lon=2%00", 400),
            ("lat=1&lon=" + "9" * 10240, 400),
            ("lat=1&lon=2&t=" + "n" * 10240, 400),
            ("lat[]=1&lon=2", 400),
            ("lat=1&lat=3&lon=2", 400),
            ("lat=1&lon=2&" + urllib.parse.quote(injection) + "=1", 200),
        ]
        for query, status in cases:
            with self.subTest(query[:60]):
                code, headers, body = fetch(self.page.url(query))
                self.assertEqual(status, code)
                self.assertNotIn("Warning", body)
                self.assertNotIn("<b>Fatal", body)
                self.assertNotIn("id=injected", body)
                self.assertEqual("nosniff", headers["X-Content-Type-Options"])
                if status == 400:
                    self.assertIn("This link holds no valid position.", body)
                self.page.open(query, wait_map=False)
                driver = self.page.driver
                self.assertIsNone(browser.open_dialog(driver))
                self.assertEqual(
                    0,
                    driver.execute_script(
                        "return document.querySelectorAll('#injected, img[src=\"x\"]').length"
                    ),
                )
                self.assertEqual(
                    []
                    if status == 400
                    else [
                        self.page.server.url("/javascript/leaflet/leaflet.min.js"),
                        self.page.server.url("/soft/gondrel/map.js"),
                        "",
                    ],
                    driver.execute_script(
                        "return Array.prototype.map.call("
                        "document.scripts, function (s) { return s.src; })"
                    ),
                )

    def test_headers_over_the_servers(self):
        code, headers, body = fetch(self.page.url("lat=55.755800&lon=37.617600"))
        self.assertEqual(200, code)
        self.assertIn("script-src 'self';", headers["Content-Security-Policy"])
        self.assertIn(
            self.page.server.url().replace(
                "127.0.0.1:%d" % self.page.server.port, "127.0.0.1:%d" % self.page.tiles.port
            ),
            headers["Content-Security-Policy"],
        )
        self.assertEqual("no-referrer", headers["Referrer-Policy"])
        self.assertEqual("public, max-age=86400", headers["Cache-Control"])
        self.assertIsNone(headers["X-Powered-By"])
        again, cached, empty = fetch(
            self.page.url("lat=55.755800&lon=37.617600"), {"If-None-Match": headers["ETag"]}
        )
        self.assertEqual((304, ""), (again, empty))
        # nginx keeps pages: a HEAD answered first must not leave an empty page for GETs.
        import urllib.request

        head_first = self.page.url("lat=12.5&lon=13.5")
        urllib.request.urlopen(
            urllib.request.Request(head_first, method="HEAD"), timeout=20
        ).close()
        code, _, body = fetch(head_first)
        self.assertEqual(200, code)
        self.assertIn("N12°30'0.00\" E13°30'0.00\"", html.unescape(body))
        for path in (
            "/include/app.php",
            "/config/tile-sources.ini",
            "/soft/gondrel/lite.css.bak",
            "/conf/map-locations.conf",
        ):
            self.assertEqual(404, fetch(self.page.server.url(path))[0], path)
        self.assertEqual(200, fetch(self.page.server.url("/javascript/leaflet/leaflet.min.js"))[0])


if __name__ == "__main__":
    unittest.main()
