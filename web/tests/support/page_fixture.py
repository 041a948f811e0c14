"""The map page as the browser tests, the e2e test of a real Gondrel link, the benchmark and
the screenshots use it: the local tile server, nginx and php-fpm pointed at it, and headless
Chromium. Every file goes under one scratch folder (in the build tree)."""
import math
import os
import shutil
import sys
import tempfile
import time
import urllib.error
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "server"))

import browser  # noqa: E402
from map_server import MapServer  # noqa: E402
from tile_server import TileServer  # noqa: E402

PAGE = "/soft/gondrel/map.php"
READY_SECONDS = 20


def scratch_dir(name):
    """A new folder under GONDREL_MAP_SCRATCH (the build tree's, from ctest) or the temp dir."""
    base = os.environ.get("GONDREL_MAP_SCRATCH") or tempfile.gettempdir()
    os.makedirs(base, exist_ok=True)
    return tempfile.mkdtemp(prefix=name + "-", dir=base)


def tile_and_pixel(lat, lon, zoom):
    """The tile (x, y) holding the position and the position's pixel in it, from the
    slippy-map formula (asinh of tan), written apart from the page's own arithmetic."""
    n = 2**zoom
    x = n * (lon + 180.0) / 360.0
    y = n * (1.0 - math.asinh(math.tan(math.radians(lat))) / math.pi) / 2.0
    return (int(x), int(y)), ((x - int(x)) * 256.0, (y - int(y)) * 256.0)


def fetch(url, headers=None):
    """(status, headers, body text) of a GET, errors included."""
    request = urllib.request.Request(url, headers=headers or {})
    try:
        with urllib.request.urlopen(request, timeout=20) as answer:
            return answer.status, answer.headers, answer.read().decode("utf-8")
    except urllib.error.HTTPError as answer:
        return answer.code, answer.headers, answer.read().decode("utf-8", "replace")


class MapPage:
    def __init__(
        self,
        name,
        javascript=True,
        width=1024,
        height=768,
        children=4,
        workers=1,
        tile_proxy=False,
        tile_cache_control="no-store",
    ):
        """tile_proxy: tiles through the page's own host (nginx's tile cache)."""
        self.folder = scratch_dir(name)
        self.tile_proxy = tile_proxy
        self.tile_cache_control = tile_cache_control
        self.servers = (children, workers)
        self.javascript = javascript
        self.size = (width, height)
        self.tiles = self.server = self.driver = None

    def __enter__(self):
        try:
            self.tiles = TileServer(self.tile_cache_control).__enter__()
            override = os.path.join(self.folder, "tiles.ini")
            with open(override, "w", encoding="utf-8") as out:
                out.write(self.tiles.override_ini(self.tile_proxy))
            self.server = MapServer(
                os.path.join(self.folder, "server"),
                tiles=override,
                children=self.servers[0],
                workers=self.servers[1],
            ).start()
            self.driver = browser.start(
                os.path.join(self.folder, "profile"), *self.size, javascript=self.javascript
            )
        except BaseException:
            self.__exit__()
            raise
        return self

    def __exit__(self, *exc):
        if self.driver is not None:
            self.driver.quit()
        if self.server is not None:
            self.server.stop()
        if self.tiles is not None:
            self.tiles.__exit__()
        # The browser profile alone is megabytes; GONDREL_MAP_KEEP=1 keeps it all, logs too.
        if not os.environ.get("GONDREL_MAP_KEEP"):
            shutil.rmtree(self.folder, ignore_errors=True)

    def url(self, query):
        return self.server.url(PAGE + "?" + query)

    def open(self, query, wait_map=True):
        """Opens the page of the query; with wait_map, until the map has its marker."""
        self.tiles.take_requests()
        browser.console_errors(self.driver)  # only this page's errors count from here
        self.driver.get(self.url(query))
        if wait_map:
            self.wait_for("return window.gondrelMap && window.gondrelMap.ready")
            self.wait_for(
                "return !document.querySelector('.leaflet-tile-loaded') ? false :"
                " !document.querySelector('.leaflet-tile:not(.leaflet-tile-loaded)')"
            )

    def wait_for(self, script, seconds=READY_SECONDS):
        deadline = time.monotonic() + seconds
        while True:
            value = self.driver.execute_script(script)
            if value:
                return value
            if time.monotonic() > deadline:
                raise AssertionError("the page never got to: " + script)
            time.sleep(0.02)

    def marker_state(self):
        """The marker's position from the map's own state, and its centre on the page."""
        return self.driver.execute_script(
            """
            var m = window.gondrelMap.marker, p = m.getLatLng();
            var r = m.getElement().getBoundingClientRect();
            return {lat: p.lat, lon: p.lng, x: r.left + r.width / 2, y: r.top + r.height / 2};"""
        )

    def tile_rect(self, source, zoom, x, y):
        """The page rectangle of the tile image SOURCE/ZOOM/X/Y, or None if not shown."""
        return self.driver.execute_script(
            """
            var want = arguments[0];
            var img = Array.prototype.find.call(document.images, function (i) {
                return i.src.endsWith(want); });
            if (!img) { return null; }
            var r = img.getBoundingClientRect();
            return {left: r.left, top: r.top, width: r.width, height: r.height};""",
            "/%s/%d/%d/%d.png" % (source, zoom, x, y),
        )
