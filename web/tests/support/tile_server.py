"""A tile server on loopback for the map page's tests, benchmark and screenshots: answers
/SOURCE/Z/X/Y.png with a generated PNG (a colour of its own for each source, a grid so
the tiles can be told apart) and logs which source, zoom, x and y were asked for."""
import struct
import threading
import zlib
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
import re

TILE = 256
COLOURS = {
    "n": (236, 232, 220),
    "s": (70, 96, 60),
    "h": (80, 90, 70),
    "h-roads": None,
    "h-labels": None,
    "p": (214, 226, 196),
}
_PATH = re.compile(r"\A/([a-z-]+)/([0-9]+)/([0-9]+)/([0-9]+)\.png\Z")


def _png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # RGBA
    raw = b"".join(b"\x00" + row for row in rows)
    return (
        b"\x89PNG\r\n\x1a\n"
        + chunk(b"IHDR", header)
        + chunk(b"IDAT", zlib.compress(raw, 9))
        + chunk(b"IEND", b"")
    )


def tile_png(source):
    """A 256-pixel tile: the source's colour with a darker grid every 32 pixels; overlays
    are transparent with a thin line, as label tiles are mostly empty."""
    colour = COLOURS.get(source)
    if colour is None:
        clear, line = b"\x00\x00\x00\x00", b"\xff\xff\xff\xc0"
        plain = clear * TILE
        rows = [line * TILE if y == 128 else plain for y in range(TILE)]
        return _png(TILE, TILE, rows)
    fill = bytes(colour) + b"\xff"
    dark = bytes(max(0, c - 40) for c in colour) + b"\xff"
    grid_row = dark * TILE
    row = b"".join(dark if x % 32 == 0 else fill for x in range(TILE))
    return _png(TILE, TILE, [grid_row if y % 32 == 0 else row for y in range(TILE)])


class TileServer:
    def __init__(self, cache_control="no-store"):
        """cache_control: the Cache-Control of every tile (no-store: each view asks again)."""
        self.requests = []  # (source, z, x, y) in the order asked
        self.referrers = set()  # the Referer headers that came with them
        self.user_agents = set()
        self._lock = threading.Lock()
        self._cache = {}
        self.cache_control = cache_control
        server = self

        class Handler(BaseHTTPRequestHandler):
            def do_GET(self):
                match = _PATH.match(self.path)
                if match is None or match.group(1) not in COLOURS:
                    self.send_error(404)
                    return
                source = match.group(1)
                with server._lock:
                    server.requests.append((source,) + tuple(int(g) for g in match.groups()[1:]))
                    server.referrers.add(self.headers.get("Referer"))
                    server.user_agents.add(self.headers.get("User-Agent"))
                    body = server._cache.get(source) or server._cache.setdefault(
                        source, tile_png(source)
                    )
                self.send_response(200)
                self.send_header("Content-Type", "image/png")
                self.send_header("Content-Length", str(len(body)))
                self.send_header("Cache-Control", server.cache_control)
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self._httpd = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self._httpd.daemon_threads = True
        self.port = self._httpd.server_address[1]
        self._thread = threading.Thread(target=self._httpd.serve_forever, daemon=True)

    def __enter__(self):
        self._thread.start()
        return self

    def __exit__(self, *exc):
        self._httpd.shutdown()
        self._httpd.server_close()

    def take_requests(self):
        with self._lock:
            taken, self.requests = self.requests, []
            self.referrers = set()
        return taken

    def take_referrers(self):
        with self._lock:
            taken, self.referrers = self.referrers, set()
        return taken

    def override_ini(self, proxy=False):
        """A tile configuration override that points every map type here; with proxy,
        browsers get the tiles through the page's own host."""
        base = "http://127.0.0.1:%d" % self.port
        return "\n".join(
            [
                "[page]",
                "tile_proxy = %s" % ("on" if proxy else "off"),
                "[n]",
                'url = "%s/n/{z}/{x}/{y}.png"' % base,
                "[s]",
                'url = "%s/s/{z}/{x}/{y}.png"' % base,
                "[h]",
                'url = "%s/h/{z}/{x}/{y}.png"' % base,
                'overlay[] = "%s/h-roads/{z}/{x}/{y}.png"' % base,
                'overlay[] = "%s/h-labels/{z}/{x}/{y}.png"' % base,
                "[p]",
                'url = "%s/p/{z}/{x}/{y}.png"' % base,
                'subdomains = ""',
                "",
            ]
        )
