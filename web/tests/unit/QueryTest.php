<?php

declare(strict_types=1);

namespace Gondrel\Map\Tests;

use PHPUnit\Framework\TestCase;

use function Gondrel\Map\parse_query;

final class QueryTest extends TestCase
{
    /** @return array<string, array{string, float, float, string, bool}> */
    public static function validLinks(): array
    {
        return [
            'as Gondrel writes it' => ['lat=55.755800&lon=37.617600&t=n', 55.7558, 37.6176, 'n', false],
            'south, west, lite' => ['lat=-33.868800&lon=-151.209300&t=s&s=1', -33.8688, -151.2093, 's', true],
            'no type: Normal' => ['lat=51.500000&lon=-0.127500', 51.5, -0.1275, 'n', false],
            'empty type: Normal' => ['lat=1&lon=2&t=', 1.0, 2.0, 'n', false],
            'unknown letter: Normal' => ['lat=1&lon=2&t=x', 1.0, 2.0, 'n', false],
            'capital letter is not a type' => ['lat=1&lon=2&t=S', 1.0, 2.0, 'n', false],
            'hybrid, physical' => ['lat=1&lon=2&t=h', 1.0, 2.0, 'h', false],
            'physical' => ['t=p&lon=2&lat=1', 1.0, 2.0, 'p', false],
            's other than 1: full page' => ['lat=1&lon=2&s=2', 1.0, 2.0, 'n', false],
            's empty: full page' => ['lat=1&lon=2&s=', 1.0, 2.0, 'n', false],
            'edges of the range' => ['lat=-90&lon=180', -90.0, 180.0, 'n', false],
            'other edges' => ['lat=90.000000&lon=-180.000000', 90.0, -180.0, 'n', false],
            'plain decimals of other forms' => ['lat=.5&lon=7.', 0.5, 7.0, 'n', false],
            'percent-encoded digits' => ['lat=%35%35.1&lon=1', 55.1, 1.0, 'n', false],
            'keys added by messengers are ignored' => ['lat=1&lon=2&fbclid=abc&utm_source=x', 1.0, 2.0, 'n', false],
            'zero, zero is a place too' => ['lat=0&lon=0', 0.0, 0.0, 'n', false],
        ];
    }

    /** @dataProvider validLinks */
    public function testValidLinks(string $query, float $lat, float $lon, string $type, bool $lite): void
    {
        $q = parse_query($query);
        $this->assertNotNull($q);
        $this->assertSame([$lat, $lon, $type, $lite], [$q->lat, $q->lon, $q->type, $q->lite]);
    }

    public function testMinusZeroIsZero(): void
    {
        $q = parse_query('lat=-0.000000&lon=-0');
        // A negative zero would carry its sign into the map data of the page.
        $this->assertSame(['0', '0'], [(string) $q->lat, (string) $q->lon]);
    }

    /** @return array<string, array{string}> */
    public static function badLinks(): array
    {
        return [
            'nothing' => [''],
            'no lon' => ['lat=1'],
            'no lat' => ['lon=1'],
            'empty lat' => ['lat=&lon=1'],
            'key without value' => ['lat&lon=1'],
            'not a number' => ['lat=abc&lon=1'],
            'trailing junk' => ['lat=1.5abc&lon=1'],
            'leading blank' => ['lat=%201.5&lon=1'],
            'trailing line feed' => ['lat=1.5%0A&lon=1'],
            'NUL byte' => ['lat=1.5%00&lon=1'],
            'plus sign' => ['lat=%2B1.5&lon=1'],
            'exponent' => ['lat=1e1&lon=1'],
            'comma decimal' => ['lat=1,5&lon=1'],
            'two points' => ['lat=1.2.3&lon=1'],
            'minus alone' => ['lat=-&lon=1'],
            'point alone' => ['lat=.&lon=1'],
            'infinity' => ['lat=INF&lon=1'],
            'not a number word' => ['lat=NAN&lon=1'],
            'hex' => ['lat=0x10&lon=1'],
            'latitude past 90' => ['lat=90.000001&lon=1'],
            'longitude past -180' => ['lat=1&lon=-180.0000001'],
            'huge' => ['lat=1&lon=' . str_repeat('9', 40)],
            'array lat' => ['lat[]=1&lon=1'],
            'array with key' => ['lat=1&lon[x]=1'],
            'array type' => ['lat=1&lon=1&t[]=n'],
            'encoded array key' => ['lat%5B%5D=1&lon=1'],
            'repeated lat' => ['lat=1&lat=2&lon=1'],
            'repeated type' => ['lat=1&lon=1&t=n&t=s'],
            'repeated lite flag' => ['lat=1&lon=1&s=1&s=1'],
            'very long lat' => ['lat=1.' . str_repeat('0', 10000) . '&lon=1'],
            'very long type' => ['lat=1&lon=1&t=' . str_repeat('n', 10000)],
            'very long query' => ['lat=1&lon=1&x=' . str_repeat('a', 5000)],
            'script in a value' => ['lat=<script>alert(1)</script>&lon=1'],
        ];
    }

    /** @dataProvider badLinks */
    public function testBadLinksHoldNoPosition(string $query): void
    {
        $this->assertNull(parse_query($query));
    }
}
