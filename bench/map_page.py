#!/usr/bin/env python3
"""The map page's benchmark (`make bench-map`): page weights, the time from navigation to
a visible marker in headless Chromium with local tiles, and map.php's requests per second
beside a static file of the same size, both from the same nginx, 10 s each on loopback.

    bench/map_page.py [--seconds S] [--loads N]

Goals: the lite page at most 8 KB, the marker visible within 300 ms, map.php at least half
the static file's rate. Figures, not pass or fail: it always ends 0 unless it cannot run.
"""
import argparse
import gzip
import os
import re
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "web", "tests", "support"))

from page_fixture import MapPage, fetch  # noqa: E402  (puts web/server on the path)
from map_server import MapServer  # noqa: E402

FULL = "lat=55.755800&lon=37.617600&t=n"
LITE = FULL + "&s=1"


def body_bytes(page, path, gzipped=False):
    import urllib.request
    request = urllib.request.Request(page.server.url(path),
                                     headers={"Accept-Encoding": "gzip"} if gzipped else {})
    with urllib.request.urlopen(request, timeout=20) as answer:
        return answer.read()


def weights(page):
    full_html = body_bytes(page, "/soft/gondrel/map.php?" + FULL)
    lite_html = body_bytes(page, "/soft/gondrel/map.php?" + LITE)
    linked = re.findall(rb'(?:href|src)="([^"]+\.(?:css|js))"', full_html)
    files = {}
    for name in linked:
        path = name.decode()
        path = path if path.startswith("/") else "/soft/gondrel/" + path
        files[path] = (len(body_bytes(page, path)), len(body_bytes(page, path, True)))
    css = [v for k, v in files.items() if k.endswith(".css")]
    js = [v for k, v in files.items() if k.endswith(".js")]
    print("page weight (bytes as sent; gzip-compressed in brackets):")
    print("  lite page: HTML %d [%d], CSS inline, no script, plus one tile"
          % (len(lite_html), len(gzip.compress(lite_html))))
    print("  full page: HTML %d [%d], CSS %d [%d] in %d files, script %d [%d] in %d files"
          % (len(full_html), len(gzip.compress(full_html)), sum(c[0] for c in css),
             sum(c[1] for c in css), len(css), sum(j[0] for j in js), sum(j[1] for j in js),
             len(js)))
    for path, (plain, packed) in sorted(files.items()):
        print("    %-40s %7d [%d]" % (path, plain, packed))
    return len(full_html), len(lite_html)


def marker_times(page, loads):
    driver = page.driver
    results = {}
    for name, query, script in (
            ("full", FULL, "return window.gondrelMap && window.gondrelMap.markerShownAt"),
            ("lite", LITE, "var p = performance.getEntriesByName('first-contentful-paint');"
                           "return p.length ? p[0].startTime : null")):
        for cache in ("cold", "warm"):
            times = []
            for _ in range(loads):
                if cache == "cold":
                    driver.execute_cdp_cmd("Network.clearBrowserCache", {})
                driver.get("about:blank")
                driver.get(page.url(query))
                times.append(page.wait_for(script))
            results[(name, cache)] = times
    print("navigation to visible marker, headless Chromium, local tiles (%d loads each):" % loads)
    for (name, cache), times in results.items():
        print("  %s page, %s cache: median %.0f ms, max %.0f ms"
              % (name, cache, statistics.median(times), max(times)))
    print("  (full: the frame after Leaflet placed the marker; lite: first contentful paint,"
          " which draws the CSS marker)")


def wrk(url, seconds):
    out = subprocess.run(["wrk", "-t", "2", "-c", "16", "-d", "%ds" % seconds, url],
                         capture_output=True, text=True, check=True).stdout
    return float(re.search(r"Requests/sec:\s+([0-9.]+)", out).group(1))


def throughput(server, size, seconds):
    """map.php's rate through nginx's cache and with every request run by PHP, beside a
    static file of the same size from the same nginx."""
    with open(os.path.join(server.state, "www", "static.html"), "wb") as out:
        out.write(b"x" * size)
    page = "/soft/gondrel/map.php?" + FULL
    fetch(server.url(page))  # the first request fills the cache
    cached = wrk(server.url(page), seconds)
    plain = wrk(server.url("/local/static.html"), seconds)
    with MapServer(os.path.join(server.state, "..", "uncached"), children=server.children,
                   workers=server.workers, cache=False) as uncached:
        run_by_php = wrk(uncached.url(page), seconds)
    print("requests per second, wrk -t2 -c16, %d s each on loopback, %d php-fpm workers, "
          "%d nginx workers:" % (seconds, server.children, server.workers))
    print("  static file of %d bytes:                 %6.0f/s" % (size, plain))
    print("  map.php through nginx's cache (deployed): %6.0f/s  ratio %.2f (goal: at least 0.5)"
          % (cached, cached / plain))
    print("  map.php, every request run by PHP:        %6.0f/s  ratio %.2f" % (run_by_php, run_by_php / plain))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=int, default=10)
    parser.add_argument("--loads", type=int, default=15)
    given = parser.parse_args()
    cores = os.cpu_count() or 2
    with MapPage("bench", children=max(2, cores), workers=max(1, min(4, cores // 2))) as page:
        print("map page benchmark on %d cores" % cores)
        full_size, _ = weights(page)
        marker_times(page, given.loads)
        throughput(page.server, full_size, given.seconds)
    return 0


if __name__ == "__main__":
    sys.exit(main())
