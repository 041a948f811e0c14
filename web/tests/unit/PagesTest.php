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
        $this->assertStringContainsString('N55°45&apos;20.88&quot; E37°37&apos;3.36&quot;', $r->body);
        $this->assertStringContainsString('<span id="decimal">55.755800, 37.617600</span>', $r->body);
        $this->assertStringContainsString('href="geo:55.755800,37.617600"', $r->body);
        $this->assertStringContainsString(
            'href="https://www.openstreetmap.org/?mlat=55.755800&amp;mlon=37.617600#map=17/55.755800/37.617600"', $r->body);
        $this->assertStringContainsString('<button type="button" id="copy"', $r->body);
        // Without script: the lite page's tile, its marker style and the source's credit.
        $this->assertMatchesRegularExpression('#<noscript>.*tile\.opentopomap\.org/16/39616/20486\.png.*OpenTopoMap.*</noscript>#s', $r->body);
        $this->assertInlineStylesAllowedByHash($r->body, $r->headers['Content-Security-Policy']);
    }

    public function testLitePage(): void
    {
        $r = respond(self::MOSCOW . '&t=n&s=1', '', self::config());
        $this->assertSame(200, $r->status);
        $this->assertStringNotContainsString('<script', $r->body);
        $this->assertStringNotContainsString('<link', $r->body);
        $this->assertLessThanOrEqual(8192, strlen($r->body));
        preg_match_all('/<img src="([^"]*)"/', $r->body, $images);
        $this->assertSame(['https://tile.openstreetmap.org/16/39616/20486.png'], $images[1]);
        $this->assertStringContainsString('.tile .pin{left:19px;top:184px}', $r->body);
        $this->assertStringContainsString('© OpenStreetMap contributors', $r->body);
        $this->assertStringContainsString('href="/soft/gondrel/map.php?lat=55.755800&amp;lon=37.617600&amp;t=n" class="form">Full map', $r->body);
        $this->assertInlineStylesAllowedByHash($r->body, $r->headers['Content-Security-Policy']);
        $this->assertStringNotContainsString('unsafe-inline', $r->headers['Content-Security-Policy']);
    }

    public function testHybridLiteTileHasItsOverlays(): void
    {
        $r = respond(self::MOSCOW . '&t=h&s=1', '', self::config());
        preg_match_all('/<img (?:class="overlay" )?src="([^"]*)"/', $r->body, $images);
        $this->assertCount(3, $images[1]);
        $this->assertStringContainsString('World_Imagery/MapServer/tile/16/20486/39616', $images[1][0]);
        $this->assertStringContainsString('World_Transportation', $images[1][1]);
    }

    public function testSameLinkSamePageAndNotModified(): void
    {
        $first = respond(self::MOSCOW, '', self::config());
        $again = respond(self::MOSCOW, '', self::config());
        $this->assertSame($first->headers['ETag'], $again->headers['ETag']);
        $this->assertNotSame($first->headers['ETag'], respond(self::MOSCOW . '&t=s', '', self::config())->headers['ETag']);
        $cached = respond(self::MOSCOW, 'W/"other", ' . $first->headers['ETag'], self::config());
        $this->assertSame([304, ''], [$cached->status, $cached->body]);
    }

    public function testOverrideReplacesKeysAndItsTextsAreEscaped(): void
    {
        $config = self::config("[n]\nurl = \"http://127.0.0.1:9/t/{z}/{x}/{y}.png\"\n"
            . "attribution = \"Tiles <b>by</b> 'us' & co\"\n[page]\nlite_zoom = 15\n");
        $r = respond(self::MOSCOW . '&s=1', '', $config);
        $this->assertStringContainsString('<img src="http://127.0.0.1:9/t/15/19808/10243.png"', $r->body);
        $this->assertStringContainsString('Tiles &lt;b&gt;by&lt;/b&gt; &apos;us&apos; &amp; co', $r->body);
        $this->assertStringContainsString('img-src \'self\' http://127.0.0.1:9 ', $r->headers['Content-Security-Policy']);
        $this->assertSame(19, $config->source('n')->maxZoom, 'keys not given stay');
        $full = respond(self::MOSCOW, '', $config)->body;
        $this->assertStringNotContainsString('Tiles <b>', $full);
        $this->assertStringContainsString('"attribution":"Tiles \\u003Cb\\u003Eby', $full);
    }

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
        preg_match_all('#<style>(.*?)</style>#s', $body, $styles);
        $this->assertNotEmpty($styles[1]);
        foreach ($styles[1] as $style) {
            $this->assertStringContainsString("'sha256-" . base64_encode(hash('sha256', $style, true)) . "'", $policy);
        }
    }
}
