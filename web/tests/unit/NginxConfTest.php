<?php

declare(strict_types=1);

namespace Gondrel\Map\Tests;

use PHPUnit\Framework\TestCase;

use function Gondrel\Map\config_version;
use function Gondrel\Map\load_config;
use function Gondrel\Map\numbers_up_to;
use function Gondrel\Map\respond;
use function Gondrel\Map\server_conf;

final class NginxConfTest extends TestCase
{
    /** The tile numbers of a zoom: each number up to the last and none past it, no leading 0. */
    public function testNumbersUpTo(): void
    {
        foreach ([0, 1, 7, 9, 10, 15, 99, 100, 255, 1000, 1023, 4095, 524287] as $max) {
            $pattern = '/\A' . numbers_up_to($max) . '\z/';
            $step = $max > 5000 ? 97 : 1;
            for ($n = 0; $n <= $max + 200; $n += $step) {
                $this->assertSame($n <= $max, preg_match($pattern, (string) $n) === 1, "$n against $max");
            }
            foreach ([$max, $max + 1, 10 * $max + 9] as $n) {
                $this->assertSame($n <= $max, preg_match($pattern, (string) $n) === 1, "$n against $max");
            }
            $this->assertSame(0, preg_match($pattern, '0' . $max), "a leading zero against $max");
        }
    }

    public function testATemplateThatNginxWouldReadOtherwiseIsRefused(): void
    {
        $file = tempnam(sys_get_temp_dir(), 'tiles');
        file_put_contents($file, "[n]\nurl = \"https://tiles.example/\$host/{z}/{x}/{y}.png\"\n");
        try {
            $this->expectExceptionMessage("holds a character that nginx's configuration cannot take");
            server_conf(load_config(\Gondrel\Map\DEFAULTS_FILE, $file), '/tmp/answers');
        } finally {
            unlink($file);
        }
    }

    /** The parsed configuration's key: none while a file is fresh, a new one on each change. */
    public function testConfigVersion(): void
    {
        $file = tempnam(sys_get_temp_dir(), 'tiles');
        try {
            file_put_contents($file, "[n]\nmax_zoom = 18\n");
            $this->assertNull(config_version([$file]), 'changed this second');
            touch($file, time() - 60);
            clearstatcache();
            $first = config_version([$file]);
            $this->assertNotNull($first);
            $this->assertSame($first, config_version([$file]));
            file_put_contents($file, "[n]\nmax_zoom = 17\n");  // the same size
            touch($file, time() - 30);
            clearstatcache();
            $this->assertNotSame($first, config_version([$file]));
            $this->assertNull(config_version(['/nonexistent/tiles.ini']));
        } finally {
            unlink($file);
        }
    }

    /** By default both pages load every layer from this site, and the policy names no other. */
    public function testPagesLoadTilesThroughTheSiteByDefault(): void
    {
        $config = load_config();
        $lite = respond('lat=55.755800&lon=37.617600&t=h&s=1', '', $config);
        preg_match_all('/<img [^>]*src="([^"]*)"/', $lite->body, $images);
        $expected = [];
        foreach ([20486, 20487] as $y) {
            foreach ([39615, 39616] as $x) {
                foreach (['h', 'h-1', 'h-2'] as $layer) {
                    $expected[] = "/soft/gondrel/tiles/$layer/16/$x/$y";
                }
            }
        }
        $this->assertSame($expected, $images[1]);
        $full = respond('lat=55.755800&lon=37.617600&t=p', '', $config);
        preg_match('#<script type="application/json" id="map-data">(.*?)</script>#', $full->body, $json);
        $p = json_decode($json[1], true, 8, JSON_THROW_ON_ERROR)['sources']['p'];
        $this->assertSame(
            ['/soft/gondrel/tiles/p/{z}/{x}/{y}', '', 17],
            [$p['url'], $p['subdomains'], $p['maxZoom']]
        );
        foreach ([$lite, $full] as $r) {
            $policy = $r->headers['Content-Security-Policy'];
            $this->assertDoesNotMatchRegularExpression('#img-src [^;]*https?:#', $policy);
        }
    }
}
