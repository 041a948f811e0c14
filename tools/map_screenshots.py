#!/usr/bin/env python3
"""Pictures of the map page (make screenshots): the full page and the lite page in headless
Chromium, served by nginx and php-fpm, with the local tile server's plain generated tiles
(no outside tile source is asked). Saved into docs/screenshots/:
    map-full.png   the full page, hybrid map, at 900x600
    map-lite.png   the lite page at a small handheld's 320x480
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "web", "tests", "support"))

from page_fixture import MapPage  # noqa: E402

OUT = os.path.join(HERE, "..", "docs", "screenshots")
POSITION = "lat=55.755800&lon=37.617600"


def viewport(page, width, height, mobile):
    page.driver.execute_cdp_cmd(
        "Emulation.setDeviceMetricsOverride",
        {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": mobile},
    )


def main():
    with MapPage("screenshots") as page:
        viewport(page, 900, 600, False)
        page.open(POSITION + "&t=h")
        # Leaflet fades new tiles in: wait until every tile is drawn fully.
        page.wait_for(
            "return Array.prototype.every.call(document.querySelectorAll("
            "'.leaflet-tile'), function (t) { return getComputedStyle(t).opacity === '1'; })"
        )
        page.driver.save_screenshot(os.path.join(OUT, "map-full.png"))
    with MapPage("screenshots") as page:
        viewport(page, 320, 480, True)
        page.open(POSITION + "&t=n&s=1", wait_map=False)
        page.wait_for(
            "return Array.prototype.every.call(document.images, "
            "function (i) { return i.complete; })"
        )
        page.driver.save_screenshot(os.path.join(OUT, "map-lite.png"))
    print("map screenshots in docs/screenshots: map-full.png, map-lite.png")
    return 0


if __name__ == "__main__":
    sys.exit(main())
