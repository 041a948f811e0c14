#!/usr/bin/env python3
"""The map page's benchmark (`make bench-map`): page weights, the time from navigation to
a visible marker in headless Chromium with local tiles, map.php's requests per second
beside a static file of the same size from the same nginx (one repeated link, and distinct
links, a random position and type each, at 16 and 256 connections, with median and 99th
percentile latency), the disk use of the servers' state after a flood of distinct links,
and the tile cache's hit rate while a map is browsed. Loopback only, S seconds a run.

    bench/map_page.py [--seconds S] [--loads N]

Goals on this machine, with the real host's pool (16 php-fpm children, 4 nginx workers):
the lite page at most 8 KB, the marker visible within 300 ms, distinct links at least 0.15
of the static file's rate, their 99th percentile at most 50 ms at 256 connections, no
answer other than 200, the state within its bound (no page on disk). Figures, not pass or
fail: it always ends 0 unless it cannot run.
"""
import argparse
import gzip
import os
import re
import statistics
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "web", "tests", "support"))

from flood import Flood, state_bytes  # noqa: E402
from page_fixture import MapPage, fetch  # noqa: E402  (puts web/server on the path)
from map_server import MapServer  # noqa: E402

POOL = {"children": 16, "workers": 4}  # web/conf/php-fpm-pool.conf's, and 4 nginx workers

FULL = "lat=55.755800&lon=37.617600&t=n"
LITE = FULL + "&s=1"


def body_bytes(page, path, gzipped=False):
    import urllib.request

    request = urllib.request.Request(
        page.server.url(path), headers={"Accept-Encoding": "gzip"} if gzipped else {}
    )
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
    print(
        "  lite page: HTML %d [%d], CSS inline, no script, plus four tiles (twelve for hybrid)"
        % (len(lite_html), len(gzip.compress(lite_html)))
    )
    print(
        "  full page: HTML %d [%d], CSS %d [%d] in %d files, script %d [%d] in %d files"
        % (
            len(full_html),
            len(gzip.compress(full_html)),
            sum(c[0] for c in css),
            sum(c[1] for c in css),
            len(css),
            sum(j[0] for j in js),
            sum(j[1] for j in js),
            len(js),
        )
    )
    for path, (plain, packed) in sorted(files.items()):
        print("    %-40s %7d [%d]" % (path, plain, packed))
    return len(full_html), len(lite_html)


def marker_times(page, loads):
    driver = page.driver
    results = {}
    for name, query, script in (
        ("full", FULL, "return window.gondrelMap && window.gondrelMap.markerShownAt"),
        (
            "lite",
            LITE,
            "var p = performance.getEntriesByName('first-contentful-paint');"
            "return p.length ? p[0].startTime : null",
        ),
    ):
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
        print(
            "  %s page, %s cache: median %.0f ms, max %.0f ms"
            % (name, cache, statistics.median(times), max(times))
        )
    print(
        "  (full: the frame after Leaflet placed the marker; lite: first contentful paint,"
        " which draws the CSS marker)"
    )


def wrk(url, seconds, connections, path=None):
    """wrk's counts (distinct_links.lua): answers by status, errors, rate, p50 and p99."""
    with Flood(
        url, connections, seconds=seconds, threads=min(4, connections), fixed_path=path
    ) as flood:
        flood.process.wait(timeout=seconds + 60)
        counts = flood.result()
    counts["rate"] = sum(counts["answers"].values()) / counts["seconds"]
    return counts


def describe(name, counts, plain=None):
    others = {k: v for k, v in counts["answers"].items() if k != 200}
    errors = sum(counts["errors"].values())
    ratio = "  ratio %.2f" % (counts["rate"] / plain["rate"]) if plain else ""
    print(
        "  %-34s %7.0f/s  p50 %6.2f ms  p99 %7.2f ms%s%s%s"
        % (
            name,
            counts["rate"],
            counts["p50_ms"],
            counts["p99_ms"],
            ratio,
            "  NOT 200: %s" % others if others else "",
            "  socket errors: %s" % counts["errors"] if errors else "",
        )
    )


def throughput(size, seconds, scratch):
    """map.php (one repeated link; distinct links) beside a static file of the same size,
    from one nginx with the real host's pool."""
    with MapServer(os.path.join(scratch, "pool"), **POOL) as server:
        with open(os.path.join(server.state, "www", "static.html"), "wb") as out:
            out.write(b"x" * size)
        page = "/soft/gondrel/map.php?" + FULL
        fetch(server.url(page))
        print(
            "requests per second, wrk on loopback, %d s each, %d php-fpm children, "
            "%d nginx workers:" % (seconds, POOL["children"], POOL["workers"])
        )
        for connections in (16, 256):
            print(" %d connections:" % connections)
            plain = wrk(server.url(), seconds, connections, "/local/static.html")
            describe("static file of %d bytes" % size, plain)
            describe(
                "map.php, one repeated link", wrk(server.url(), seconds, connections, page), plain
            )
            before = state_bytes(server.state)
            describe("map.php, distinct links", wrk(server.url(), seconds, connections), plain)
            print(
                "  state on disk after %d s of distinct links, logs apart: %.2f MB (%.2f MB "
                "before)" % (seconds, state_bytes(server.state) / 1e6, before / 1e6)
            )


def tile_hit_rate(loads):
    """Visitors (a browser with an empty cache each) browsing one map, zooming and panning,
    with tiles through the site's cache: the share of tile requests it answered itself."""
    try:
        page = MapPage(
            "bench-tiles", tile_proxy=True, tile_cache_control="public, max-age=86400"
        ).__enter__()
    except TypeError:
        print("tile cache: none (tiles straight from the sources)")
        return
    reached = 0
    try:
        for _ in range(loads):
            page.driver.execute_cdp_cmd("Network.clearBrowserCache", {})
            reached += len(page.tiles.take_requests())
            page.open(FULL, wait_map=True)
            for step in (
                "zoomOut()",
                "zoomIn()",
                "panBy([300, 0])",
                "panBy([-300, 0])",
                "zoomOut()",
                "zoomIn()",
            ):
                page.driver.execute_script("window.gondrelMap.map." + step)
                page.wait_for(
                    "return !document.querySelector('.leaflet-tile:not(.leaflet-tile-loaded)')"
                )
        statuses = []
        with open(os.path.join(page.server.state, "nginx-access.log"), encoding="utf-8") as log:
            for line in log:
                if " /soft/gondrel/tiles/" in line:
                    statuses.append(line.rsplit(" ", 1)[1].strip())
        hits = sum(1 for s in statuses if s in ("HIT", "STALE", "UPDATING", "REVALIDATED"))
        print(
            "tile cache while a map is browsed (%d visitors, zoom and pan): %d of %d tile "
            "requests from the cache (%.0f %%), %d reached the source"
            % (
                loads,
                hits,
                len(statuses),
                100.0 * hits / max(1, len(statuses)),
                reached + len(page.tiles.take_requests()),
            )
        )
    finally:
        page.__exit__()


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
        throughput(full_size, given.seconds, page.folder)
    tile_hit_rate(max(2, given.loads // 3))
    return 0


if __name__ == "__main__":
    sys.exit(main())
