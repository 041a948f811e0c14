<?php

declare(strict_types=1);

namespace Gondrel\Map\Tests;

use Gondrel\Map\ConfigError;
use Gondrel\Map\SiteConfig;
use PHPUnit\Framework\TestCase;

use function Gondrel\Map\load_config;
use function Gondrel\Map\respond;

final class PagesTest extends TestCase
{
    private const MOSCOW = 'lat=55.755800&lon=37.617600';

    /** The configuration with the sources' own tile URLs (tile proxy off), and $override. */
    private static function config(string $override = ''): SiteConfig
    {
        $file = tempnam(sys_get_temp_dir(), 'tiles');
        $direct = "[page]\ntile_proxy = off\n";  // one [page] section: a second would replace it
        file_put_contents($file, str_contains($override, "[page]\n")
            ? str_replace("[page]\n", $direct, $override) : $direct . $override);
        try {
            return load_config(\Gondrel\Map\DEFAULTS_FILE, $file);
        } finally {
            unlink($file);
        }
    }

    public function testBadLinkIs400WithTheTextAndNothingOfTheLink(): void
    {
        $r = respond('lat=%3Cscript%3Ealert(1)%3C/script%3E&lon=1', '', self::config());
        $this->assertSame(400, $r->status);
        $this->assertStringContainsString('This link holds no valid position.', $r->body);
        $this->assertStringNotContainsString('script', $r->body);
        $this->assertSame('no-store', $r->headers['Cache-Control']);
        $this->assertSecurityHeaders($r->headers);
    }

    public function testFullPage(): void
    {
        $r = respond(self::MOSCOW . '&t=p', '', self::config());
        $this->assertSame(200, $r->status);
        $this->assertSecurityHeaders($r->headers);
        $this->assertSame('public, max-age=86400', $r->headers['Cache-Control']);
        // Scripts are files of this host; the one inline element is JSON, which never runs.
        preg_match_all('/<script\b[^>]*>/', $r->body, $scripts);
        $this->assertSame(['<script src="/javascript/leaflet/leaflet.min.js" defer>',
            '<script src="map.js" defer>', '<script type="application/json" id="map-data">'], $scripts[0]);
        preg_match('#<script type="application/json" id="map-data">(.*?)</script>#', $r->body, $json);
        $data = json_decode($json[1], true, 8, JSON_THROW_ON_ERROR);
        $this->assertSame([55.7558, 37.6176, 'p', 17], [$data['lat'], $data['lon'], $data['type'], $data['zoom']]);
        $this->assertSame(['n', 's', 'h', 'p'], array_keys($data['sources']));
        $this->assertStringContainsString('N55°45&#039;20.88&quot; E37°37&#039;3.36&quot;', $r->body);
        $this->assertStringContainsString('<span id="decimal">55.755800, 37.617600</span>', $r->body);
        $this->assertStringContainsString('href="geo:55.755800,37.617600"', $r->body);
        $this->assertStringContainsString(
            'href="https://www.openstreetmap.org/?mlat=55.755800&amp;mlon=37.617600#map=17/55.755800/37.617600"',
            $r->body
        );
        $this->assertStringContainsString('<button type="button" id="copy"', $r->body);
        // Without script: the lite page's view in the map's place, and the source's credit.
        $this->assertMatchesRegularExpression(
            '#<noscript>\n<style>\#map\{display:none\}.*tile\.opentopomap\.org/16/39616/20486\.png'
                . '.*OpenTopoMap.*</noscript>#s',
            $r->body
        );
        $this->assertInlineStylesAllowedByHash($r->body, $r->headers['Content-Security-Policy']);
        // Leaflet's empty image for the tiles it removes, besides the site and the tile hosts.
        $this->assertMatchesRegularExpression("/; img-src 'self'[^;]* data:;/", $r->headers['Content-Security-Policy']);
    }

    public function testLitePage(): void
    {
        $r = respond(self::MOSCOW . '&t=n&s=1', '', self::config());
        $this->assertSame(200, $r->status);
        $this->assertStringNotContainsString('<script', $r->body);
        $this->assertStringNotContainsString('<link', $r->body);
        $this->assertLessThanOrEqual(8192, strlen($r->body));
        // The position's pixel (19, 184) of tile 39616/20486 lies in its western half: the
        // western neighbour's column joins, and the position is 256 + 19 px into the mosaic.
        preg_match_all('/<img class="(c\d r\d)" src="([^"]*)"/', $r->body, $images);
        $this->assertSame(['c0 r0', 'c1 r0', 'c0 r1', 'c1 r1'], $images[1]);
        $this->assertSame([
            'https://tile.openstreetmap.org/16/39615/20486.png',
            'https://tile.openstreetmap.org/16/39616/20486.png',
            'https://tile.openstreetmap.org/16/39615/20487.png',
            'https://tile.openstreetmap.org/16/39616/20487.png',
        ], $images[2]);
        $this->assertStringContainsString('.mosaic{margin:-184px 0 0 -275px}', $r->body);
        $this->assertStringContainsString('© OpenStreetMap contributors', $r->body);
        $this->assertStringContainsString(
            'href="/soft/gondrel/map.php?lat=55.755800&amp;lon=37.617600&amp;t=n" class="form">Full map',
            $r->body
        );
        $this->assertInlineStylesAllowedByHash($r->body, $r->headers['Content-Security-Policy']);
        $policy = $r->headers['Content-Security-Policy'];
        $this->assertStringNotContainsString('data:', $policy, 'no script here asks for data: images');
        $this->assertStringNotContainsString('unsafe-inline', $r->headers['Content-Security-Policy']);
    }

    public function testHybridLiteTileHasItsOverlays(): void
    {
        $r = respond(self::MOSCOW . '&t=h&s=1', '', self::config());
        preg_match_all('/<img class="c0 r0" src="([^"]*)"/', $r->body, $images);
        $this->assertCount(3, $images[1]);
        $this->assertStringContainsString('World_Imagery/MapServer/tile/16/20486/39615', $images[1][0]);
        $this->assertStringContainsString('World_Transportation/MapServer/tile/16/20486/39615', $images[1][1]);
        $this->assertSame(12, substr_count($r->body, '<img '));
    }

    public function testSameLinkSamePageAndNotModified(): void
    {
        $first = respond(self::MOSCOW, '', self::config());
        $again = respond(self::MOSCOW, '', self::config());
        $this->assertSame($first->headers['ETag'], $again->headers['ETag']);
        $other = respond(self::MOSCOW . '&t=s', '', self::config());
        $this->assertNotSame($first->headers['ETag'], $other->headers['ETag']);
        $cached = respond(self::MOSCOW, 'W/"other", ' . $first->headers['ETag'], self::config());
        $this->assertSame([304, ''], [$cached->status, $cached->body]);
    }

    public function testOverrideReplacesKeysAndItsTextsAreEscaped(): void
    {
        $config = self::config("[n]\nurl = \"http://127.0.0.1:9/t/{z}/{x}/{y}.png\"\n"
            . "attribution = \"Tiles <b>by</b> 'us' & co\"\n[page]\nlite_zoom = 15\n");
        $r = respond(self::MOSCOW . '&s=1', '', $config);
        $this->assertStringContainsString(' src="http://127.0.0.1:9/t/15/19808/10243.png"', $r->body);
        $this->assertStringContainsString('Tiles &lt;b&gt;by&lt;/b&gt; &#039;us&#039; &amp; co', $r->body);
        $policy = $r->headers['Content-Security-Policy'];
        $this->assertStringContainsString('img-src \'self\' http://127.0.0.1:9 ', $policy);
        $this->assertSame(19, $config->source('n')->maxZoom, 'keys not given stay');
        $full = respond(self::MOSCOW, '', $config)->body;
        $this->assertStringNotContainsString('Tiles <b>', $full);
        $this->assertStringContainsString('"attribution":"Tiles \\u003Cb\\u003Eby', $full);
    }

    /** @return array<string, array{int}> */
    public static function liteZooms(): array
    {
        return ['zoom 0: one tile is the world' => [0], 'zoom 1' => [1], 'zoom 16' => [16], 'zoom 19' => [19]];
    }

    /**
     * Where the lite page's view shows each of many positions, by arithmetic written apart
     * from the page's (the slippy-map formula in its asinh form): the position's pixel of the
     * mosaic lies at least half a tile from the mosaic's edges, so the view centred on it
     * (at most a tile wide and high) is covered on every side; the cells are the tiles
     * around that pixel, wrapping at 180° and none beyond the square world's top or bottom.
     *
     * @dataProvider liteZooms
     */
    public function testLiteViewCentresThePositionInItsMosaic(int $zoom): void
    {
        $config = self::config("[page]\nlite_zoom = $zoom\n[n]\nurl = \"http://127.0.0.1:9/t/{z}/{x}/{y}.png\"\n");
        $positions = ['null island' => [0.0, 0.0], 'Greenwich' => [51.4779, 0.0],
            'longitude 180' => [-16.5, 180.0], 'longitude -180' => [-16.5, -180.0],
            'just west of 180' => [65.0, 179.999999], 'just east of -180' => [-65.0, -179.999999],
            'Mercator top' => [85.051128, 10.0], 'Mercator bottom' => [-85.051128, -10.0],
            'beyond the top' => [89.9, 45.0], 'the south pole' => [-90.0, 0.0],
            'Sydney' => [-33.8688, 151.2093], 'Moscow' => [55.7558, 37.6176]];
        for ($lat = -85.0; $lat <= 85.0; $lat += 7.1) {
            for ($lon = -180.0; $lon < 180.0; $lon += 13.3) {
                $positions[sprintf('%.1f, %.1f', $lat, $lon)] = [$lat, $lon];
            }
        }
        $tiles = 2 ** $zoom;
        $world = 256 * $tiles;
        foreach ($positions as $name => [$lat, $lon]) {
            $body = respond(sprintf('lat=%.6f&lon=%.6f&s=1', $lat, $lon), '', $config)->body;
            $this->assertSame(1, preg_match('/\.mosaic\{margin:-(\d+)px 0 0 -(\d+)px\}/', $body, $margin), $name);
            [$mx, $my] = [(int) $margin[2], (int) $margin[1]];
            $this->assertTrue($mx >= 128 && $mx < 384 && $my >= 128 && $my < 384, "$name: $mx, $my");
            $limited = max(-85.0511287798066, min(85.0511287798066, round($lat, 6)));
            $gx = $world * (round($lon, 6) + 180.0) / 360.0;
            $gy = $world * (1.0 - asinh(tan(deg2rad($limited))) / M_PI) / 2.0;
            // The mosaic's top left corner in the world's pixels; east and west wrap.
            $cornerRow = (int) round(($gy - $my) / 256);
            preg_match_all(
                '#<img class="c(\d) r(\d)" src="http://127\.0\.0\.1:9/t/(\d+)/(\d+)/(\d+)\.png"[^>]* alt="([^"]*)">#',
                $body,
                $cells,
                PREG_SET_ORDER
            );
            $expected = [];
            foreach ([0, 1] as $r) {
                if ($cornerRow + $r >= 0 && $cornerRow + $r < $tiles) {
                    $expected = array_merge($expected, ["0 $r", "1 $r"]);
                }
            }
            $this->assertSame($expected, array_map(static fn (array $c): string => "$c[1] $c[2]", $cells), $name);
            foreach ($cells as [, $c, $r, $z, $x, $y, $alt]) {
                $this->assertSame($zoom, (int) $z);
                $dx = fmod(((int) $x - (int) $c) * 256 + $mx - $gx + 1.5 * $world, $world) - $world / 2;
                $this->assertEqualsWithDelta(0.0, $dx, 1.0, "$name: column $c");
                $this->assertEqualsWithDelta($gy, ((int) $y - (int) $r) * 256 + $my, 1.0, "$name: row $r");
                $holds = (int) $c === intdiv($mx, 256) && (int) $r === intdiv($my, 256);
                $this->assertSame($holds ? 'Map around the position' : '', $alt, $name);
            }
        }
    }

    /**
     * The lite page is for the handhelds' browsers: HTML 4.01 with HTML 4's entities only, so
     * that its texts decode to Gondrel's texts there, and CSS 2 properties with the selectors
     * such browsers have. Its view is between 128 and 256 pixels high and at most 256 wide:
     * the marker, at its centre, is 64 pixels or more from every edge of a view at least 128
     * wide, and the mosaic covers the view.
     */
    public function testLitePageIsHtml4AndCss2(): void
    {
        $config = self::config("[n]\nattribution = \"Map 'data' & co\"\n");
        $r = respond(self::MOSCOW . '&s=1', '', $config);
        $this->assertStringStartsWith(
            '<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.01//EN" "http://www.w3.org/TR/html4/strict.dtd">',
            $r->body
        );
        $html4 = get_html_translation_table(HTML_ENTITIES, ENT_QUOTES | ENT_HTML401);
        preg_match_all('/&([a-zA-Z][a-zA-Z0-9]*);/', $r->body, $named);
        foreach (array_unique($named[0]) as $entity) {
            $this->assertContains($entity, $html4, "$entity is not an HTML 4 entity");
        }
        $text = "N55°45'20.88\" E37°37'3.36\"";
        foreach (['#<title>(.*?)</title>#', '#<h1 class="dms">(.*?)</h1>#'] as $element) {
            preg_match($element, $r->body, $shown);
            $this->assertSame($text, html_entity_decode($shown[1], ENT_QUOTES | ENT_HTML401, 'UTF-8'));
        }
        preg_match('#<p class="attribution">(?:<a [^>]*>)?(.*?)<#', $r->body, $credit);
        $this->assertSame("Map 'data' & co", html_entity_decode($credit[1], ENT_QUOTES | ENT_HTML401, 'UTF-8'));

        preg_match('#<style type="text/css">(.*?)</style>#s', $r->body, $style);
        preg_match_all('/([^{}]+)\{([^{}]*)\}/', $style[1], $rules, PREG_SET_ORDER);
        $this->assertGreaterThan(10, count($rules));
        $declared = [];
        foreach ($rules as [, $selectors, $declarations]) {
            // Type, class and id selectors and the descendant combinator: no child, sibling,
            // attribute or pseudo-class selector, which the old browsers lack.
            $this->assertMatchesRegularExpression('/\A[a-z0-9.#_\-\s,]+\z/', $selectors);
            foreach (explode(';', $declarations) as $declaration) {
                [$property, $value] = array_map('trim', explode(':', $declaration, 2));
                $this->assertContains($property, self::CSS2_PROPERTIES, "$selectors: $property");
                // Lengths in px, em and %, hex colours, keywords: no function, no newer unit.
                $this->assertMatchesRegularExpression(
                    '/\A(?:-?[0-9.]+(?:px|em|%)?|#[0-9a-f]{3,6}|[a-z\-]+|\/|\s)+\z/',
                    $value,
                    "$selectors: $property"
                );
                $declared[trim($selectors)][$property] = $value;
            }
        }
        $height = (int) $declared['.view']['height'];
        $this->assertTrue($height >= 128 && $height <= 256, "view height $height");
        $this->assertSame('256px', $declared['.view']['max-width']);
        $this->assertSame('hidden', $declared['.view']['overflow']);
        foreach (['.mosaic', '.view .pin'] as $centred) {
            $this->assertSame(['50%', '50%'], [$declared[$centred]['left'], $declared[$centred]['top']]);
        }
    }

    /** The properties of CSS 2.1 that screens use. */
    private const CSS2_PROPERTIES = ['background', 'background-attachment', 'background-color',
        'background-image', 'background-position', 'background-repeat', 'border', 'border-bottom',
        'border-bottom-color', 'border-bottom-style', 'border-bottom-width', 'border-collapse',
        'border-color', 'border-left', 'border-left-color', 'border-left-style', 'border-left-width',
        'border-right', 'border-right-color', 'border-right-style', 'border-right-width',
        'border-spacing', 'border-style', 'border-top', 'border-top-color', 'border-top-style',
        'border-top-width', 'border-width', 'bottom', 'caption-side', 'clear', 'clip', 'color',
        'content', 'counter-increment', 'counter-reset', 'cursor', 'direction', 'display',
        'empty-cells', 'float', 'font', 'font-family', 'font-size', 'font-style', 'font-variant',
        'font-weight', 'height', 'left', 'letter-spacing', 'line-height', 'list-style',
        'list-style-image', 'list-style-position', 'list-style-type', 'margin', 'margin-bottom',
        'margin-left', 'margin-right', 'margin-top', 'max-height', 'max-width', 'min-height',
        'min-width', 'outline', 'outline-color', 'outline-style', 'outline-width', 'overflow',
        'padding', 'padding-bottom', 'padding-left', 'padding-right', 'padding-top', 'position',
        'quotes', 'right', 'table-layout', 'text-align', 'text-decoration', 'text-indent',
        'text-transform', 'top', 'unicode-bidi', 'vertical-align', 'visibility', 'white-space',
        'width', 'word-spacing', 'z-index'];

    /** @return array<string, array{string, string}> */
    public static function brokenOverrides(): array
    {
        return [
            'not INI' => ["[n\nurl = x", 'not a valid INI'],
            'URL without placeholders' => ["[s]\nurl = \"https://tiles.example/a.png\"", 'with {z}, {x} and {y}'],
            'script URL' => ["[s]\nurl = \"javascript:alert(1)//{z}{x}{y}\"", 'http(s) URL'],
            'zoom out of range' => ["[p]\nmax_zoom = 30", 'zoom level'],
            'no attribution' => ["[p]\nattribution = \"\"", 'needs attribution'],
            'Leaflet elsewhere' => ["[page]\nleaflet = \"https://cdn.example/leaflet\"", 'path on this host'],
        ];
    }

    /** @dataProvider brokenOverrides */
    public function testBrokenOverrideIsASiteFault(string $override, string $message): void
    {
        $this->expectException(ConfigError::class);
        $this->expectExceptionMessage($message);
        self::config($override);
    }

    /** @runInSeparateProcess (serve() sends headers) */
    public function testBrokenSiteConfigurationGivesTheFaultPageAndALogLine(): void
    {
        $log = tempnam(sys_get_temp_dir(), 'log');
        $saved = [$_SERVER, ini_set('error_log', $log)];
        $_SERVER['GONDREL_MAP_TILES'] = '/nonexistent/tiles.ini';
        $_SERVER['QUERY_STRING'] = self::MOSCOW;
        ob_start();
        try {
            \Gondrel\Map\serve();
        } finally {
            $page = (string) ob_get_clean();
            restore_error_handler();
            [$_SERVER, $previous] = $saved;
            ini_set('error_log', (string) $previous);
        }
        $this->assertStringContainsString('The map page is not set up correctly.', $page);
        $this->assertStringNotContainsString('nonexistent', $page);
        $this->assertStringContainsString('/nonexistent/tiles.ini cannot be read', (string) file_get_contents($log));
        unlink($log);
    }

    /** @param array<string, string> $headers */
    private function assertSecurityHeaders(array $headers): void
    {
        $this->assertSame('nosniff', $headers['X-Content-Type-Options']);
        $this->assertSame('no-referrer', $headers['Referrer-Policy']);
        $this->assertSame('text/html; charset=utf-8', $headers['Content-Type']);
        $policy = $headers['Content-Security-Policy'];
        $this->assertStringContainsString("script-src 'self';", $policy);
        $this->assertStringContainsString("default-src 'none'", $policy);
        $this->assertStringNotContainsString('unsafe', $policy);
    }

    private function assertInlineStylesAllowedByHash(string $body, string $policy): void
    {
        preg_match_all('#<style[^>]*>(.*?)</style>#s', $body, $styles);
        $this->assertNotEmpty($styles[1]);
        foreach ($styles[1] as $style) {
            $this->assertStringContainsString("'sha256-" . base64_encode(hash('sha256', $style, true)) . "'", $policy);
        }
    }
}
