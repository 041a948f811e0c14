<?php

declare(strict_types=1);

namespace Gondrel\Map\Tests;

use PHPUnit\Framework\TestCase;

use function Gondrel\Map\tile_point;

final class TileTest extends TestCase
{
    /** @return array<string, array{float, float, int}> */
    public static function positions(): array
    {
        return [
            'Moscow' => [55.7558, 37.6176, 16],
            'Sydney' => [-33.8688, 151.2093, 16],
            'London, west of Greenwich' => [51.5, -0.1275, 16],
            'near the date line' => [-16.5, 179.9999, 12],
            'far north' => [78.22, 15.65, 16],
        ];
    }

    /**
     * The tile and pixel against the slippy-map formula in its other form (asinh of tan):
     * @dataProvider positions
     */
    public function testTileAndPixel(float $lat, float $lon, int $zoom): void
    {
        $n = 2 ** $zoom;
        $x = $n * ($lon + 180.0) / 360.0;
        $y = $n * (1.0 - asinh(tan(deg2rad($lat))) / M_PI) / 2.0;
        $tile = tile_point($lat, $lon, $zoom);
        $this->assertSame([(int) floor($x), (int) floor($y)], [$tile->x, $tile->y]);
        $this->assertEqualsWithDelta(($x - floor($x)) * 256, $tile->pixelX, 1.0);
        $this->assertEqualsWithDelta(($y - floor($y)) * 256, $tile->pixelY, 1.0);
    }

    /** @return array<string, array{float, float, int, list<int>}> */
    public static function edges(): array
    {
        return [
            'null island' => [0.0, 0.0, 1, [1, 1, 0, 0]],
            'longitude 180 is -180' => [0.0, 180.0, 2, [0, 2, 0, 0]],
            'longitude -180' => [0.0, -180.0, 2, [0, 2, 0, 0]],
            'north pole: the top row' => [90.0, 0.0, 3, [4, 0, 0, 0]],
            'south pole: the bottom row' => [-90.0, 0.0, 3, [4, 7, 0, 255]],
            'zoom 0: one tile' => [-45.0, -90.0, 0, [0, 0, 64, 163]],
        ];
    }

    /**
     * @dataProvider edges
     * @param list<int> $expected x, y, pixel x, pixel y
     */
    public function testEdges(float $lat, float $lon, int $zoom, array $expected): void
    {
        $tile = tile_point($lat, $lon, $zoom);
        $this->assertSame($expected, [$tile->x, $tile->y, $tile->pixelX, $tile->pixelY]);
    }
}
