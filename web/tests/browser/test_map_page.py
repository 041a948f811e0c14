"""The map page in headless Chromium, served by nginx and php-fpm, with tiles from a local
tile server: the marker sits at the link's position, each map type loads its own source,
the lite page has no script and its marker on the computed pixel, and hostile links
neither run nor inject anything."""
import os
import sys
import unittest
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

import browser  # noqa: E402
from page_fixture import MapPage, fetch, tile_and_pixel  # noqa: E402

FULL_ZOOM, LITE_ZOOM = 17, 16
SOURCES = {"n": {"n"}, "s": {"s"}, "h": {"h", "h-roads", "h-labels"}, "p": {"p"}}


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
            ("lat=55.755800&lon=37.617600&t=n", 55.7558, 37.6176, "n",
             "N55°45'20.88\" E37°37'3.36\""),
            ("lat=-33.868800&lon=151.209300&t=s", -33.8688, 151.2093, "s",
             "S33°52'7.68\" E151°12'33.48\""),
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
                self.assertEqual("%.6f, %.6f" % (lat, lon),
                                 driver.find_element("css selector", "#decimal").text)
                self.assertEqual("geo:%.6f,%.6f" % (lat, lon), driver.find_element(
                    "css selector", "a.geo").get_attribute("href"))
                self.assertIn("mlat=%.6f&mlon=%.6f" % (lat, lon), driver.find_element(
                    "css selector", "a.osm").get_attribute("href"))
                self.assertTrue(driver.find_element("css selector", ".leaflet-control-scale").is_displayed())
                self.assertNoConsoleErrors()

    def test_each_map_type_asks_its_own_source(self):
        lat, lon = 48.137154, 11.576124
        (x, y), _ = tile_and_pixel(lat, lon, FULL_ZOOM)
        cases = [("n", "n"), ("s", "s"), ("h", "h"), ("p", "p"), ("x", "n"), ("", "n"),
                 ("N", "n")]
        for letter, expected in cases:
            with self.subTest(letter):
                self.page.open("lat=%f&lon=%f&t=%s" % (lat, lon, letter))
                # Tile services learn the site, never the link with its position.
                self.assertEqual({self.page.server.url("/")}, self.page.tiles.take_referrers())
                asked = self.page.tiles.take_requests()
                self.assertEqual(SOURCES[expected], {source for source, *_ in asked})
                self.assertIn((expected, FULL_ZOOM, x, y), asked)
                credit = self.page.driver.find_element("css selector", ".leaflet-control-attribution").text
                self.assertIn({"n": "OpenStreetMap contributors", "s": "Esri", "h": "Esri",
                               "p": "OpenTopoMap"}[expected], credit)

    def test_switching_the_map_type(self):
        self.page.open("lat=48.137154&lon=11.576124&t=n")
        self.page.driver.find_element(
            "xpath", "//label[.//span[normalize-space()='Physical']]//input").click()
        self.page.wait_for("return window.gondrelMap.type === 'p'")
        self.page.wait_for("return !document.querySelector('.leaflet-tile:not(.leaflet-tile-loaded)')")
        self.assertIn("p", {source for source, *_ in self.page.tiles.take_requests()})
        self.assertTrue(self.page.driver.current_url.endswith("t=p"))
        self.assertIn("OpenTopoMap", self.page.driver.find_element(
            "css selector", ".leaflet-control-attribution").text)

    def test_copy_button_copies_the_decimal_text(self):
        driver = self.page.driver
        driver.execute_cdp_cmd("Browser.grantPermissions", {
            "origin": self.page.server.url(), "permissions": ["clipboardReadWrite",
                                                              "clipboardSanitizedWrite"]})
        self.page.open("lat=-33.868800&lon=151.209300&t=n")
        button = driver.find_element("css selector", "#copy")
        button.click()
        self.page.wait_for("return document.getElementById('copy').textContent === 'Copied'")
        copied = driver.execute_async_script(
            "navigator.clipboard.readText().then(arguments[0], function (e) { arguments[0]('!' + e); });")
        self.assertEqual("-33.868800, 151.209300", copied)

    def test_lite_page(self):
        cases = [(55.7558, 37.6176, "n"), (-33.8688, 151.2093, "s"), (0.0, 0.0, "p"),
                 (-89.9, -179.9, "n")]
        for lat, lon, letter in cases:
            with self.subTest((lat, lon, letter)):
                self.page.open("lat=%.6f&lon=%.6f&t=%s&s=1" % (lat, lon, letter), wait_map=False)
                driver = self.page.driver
                self.assertEqual(0, driver.execute_script("return document.scripts.length"))
                (x, y), (px, py) = tile_and_pixel(lat, lon, LITE_ZOOM) if abs(lat) < 85 else \
                    ((int(2 ** LITE_ZOOM * (lon + 180) / 360), 2 ** LITE_ZOOM - 1), (None, 255))
                self.page.wait_for("return Array.prototype.every.call(document.images, "
                                   "function (i) { return i.complete; })")
                tile = self.page.tile_rect(letter, LITE_ZOOM, x, y)
                self.assertIsNotNone(tile)
                pin = driver.execute_script(
                    "var r = document.querySelector('.pin').getBoundingClientRect();"
                    "return {x: r.left + r.width / 2, y: r.top + r.height / 2};")
                if px is not None:
                    self.assertAlmostEqual(tile["left"] + px, pin["x"], delta=1.0)
                self.assertAlmostEqual(tile["top"] + py, pin["y"], delta=1.0)
                self.assertEqual({self.page.server.url("/")}, self.page.tiles.take_referrers())
                self.assertEqual([(letter, LITE_ZOOM, x, y)], self.page.tiles.take_requests())
                self.assertNoConsoleErrors()

    def test_full_page_without_javascript_shows_the_lite_content(self):
        with MapPage("nojs", javascript=False) as page:
            page.open("lat=55.755800&lon=37.617600&t=s", wait_map=False)
            page.wait_for("return document.images.length && document.images[0].complete")
            (x, y), (px, py) = tile_and_pixel(55.7558, 37.6176, LITE_ZOOM)
            tile = page.tile_rect("s", LITE_ZOOM, x, y)
            pin = page.driver.find_element("css selector", ".tile .pin").rect
            self.assertAlmostEqual(tile["left"] + px, pin["x"] + pin["width"] / 2, delta=1.0)
            self.assertAlmostEqual(tile["top"] + py, pin["y"] + pin["height"] / 2, delta=1.0)
            self.assertFalse(page.driver.find_element("css selector", "#copy").is_displayed())
            self.assertIn("Esri", page.driver.find_element("css selector", ".attribution").text)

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
                self.assertEqual(0, driver.execute_script(
                    "return document.querySelectorAll('#injected, img[src=\"x\"]').length"))
                self.assertEqual([] if status == 400 else [
                    self.page.server.url("/javascript/leaflet/leaflet.min.js"),
                    self.page.server.url("/soft/gondrel/map.js"), ""],
                    driver.execute_script(
                        "return Array.prototype.map.call(document.scripts, function (s) { return s.src; })"))

    def test_headers_over_the_servers(self):
        code, headers, body = fetch(self.page.url("lat=55.755800&lon=37.617600"))
        self.assertEqual(200, code)
        self.assertIn("script-src 'self';", headers["Content-Security-Policy"])
        self.assertIn(self.page.server.url().replace("127.0.0.1:%d" % self.page.server.port,
                                                     "127.0.0.1:%d" % self.page.tiles.port),
                      headers["Content-Security-Policy"])
        self.assertEqual("no-referrer", headers["Referrer-Policy"])
        self.assertEqual("public, max-age=86400", headers["Cache-Control"])
        self.assertIsNone(headers["X-Powered-By"])
        again, cached, empty = fetch(self.page.url("lat=55.755800&lon=37.617600"),
                                     {"If-None-Match": headers["ETag"]})
        self.assertEqual((304, ""), (again, empty))
        # nginx keeps pages: a HEAD answered first must not leave an empty page for GETs.
        import urllib.request
        head_first = self.page.url("lat=12.5&lon=13.5")
        urllib.request.urlopen(urllib.request.Request(head_first, method="HEAD"), timeout=20).close()
        code, _, body = fetch(head_first)
        self.assertEqual(200, code)
        self.assertIn("N12°30'0.00\" E13°30'0.00\"", body.replace("&apos;", "'").replace("&quot;", '"'))
        for path in ("/include/app.php", "/config/tile-sources.ini", "/soft/gondrel/lite.css.bak",
                     "/conf/map-locations.conf"):
            self.assertEqual(404, fetch(self.page.server.url(path))[0], path)
        self.assertEqual(200, fetch(self.page.server.url("/javascript/leaflet/leaflet.min.js"))[0])


if __name__ == "__main__":
    unittest.main()
