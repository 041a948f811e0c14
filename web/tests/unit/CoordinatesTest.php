<?php

declare(strict_types=1);

namespace Gondrel\Map\Tests;

use PHPUnit\Framework\TestCase;

use function Gondrel\Map\coordinates_text;
use function Gondrel\Map\decimal_text;
use function Gondrel\Map\format_dms;
use function Gondrel\Map\page_url;
use function Gondrel\Map\parse_query;

final class CoordinatesTest extends TestCase
{
    /**
     * Gondrel's worked examples: the position, the coordinates text it copies, and the map
     * link (from the path on) it copies instead.
     *
     * @return array<string, array{float, float, string, string, string}>
     */
    public static function workedExamples(): array
    {
        return [
            'Moscow' => [55.7558, 37.6176, 'N55°45\'20.88" E37°37\'3.36"',
                '/soft/gondrel/map.php?lat=55.755800&lon=37.617600&t=n', '55.755800, 37.617600'],
            'Sydney, lite' => [-33.8688, 151.2093, 'S33°52\'7.68" E151°12\'33.48"',
                '/soft/gondrel/map.php?lat=-33.868800&lon=151.209300&t=s&s=1', '-33.868800, 151.209300'],
            'London, west' => [51.5, -0.1275, 'N51°30\'0.00" W0°7\'39.00"',
                '/soft/gondrel/map.php?lat=51.500000&lon=-0.127500', '51.500000, -0.127500'],
            'seconds of 60.00' => [59.999999, 1.0, 'N59°59\'60.00" E1°0\'0.00"',
                '/soft/gondrel/map.php?lat=59.999999&lon=1.000000&t=h', '59.999999, 1.000000'],
        ];
    }

    /** @dataProvider workedExamples */
    public function testWorkedExamples(float $lat, float $lon, string $dms, string $link, string $decimal): void
    {
        $this->assertSame($dms, coordinates_text($lat, $lon));
        $this->assertSame($decimal, decimal_text($lat, $lon));
        // The page reads Gondrel's link back to the same position and texts.
        $q = parse_query(substr($link, strpos($link, '?') + 1));
        $this->assertSame($dms, coordinates_text($q->lat, $q->lon));
    }

    public function testPageLinkIsGondrelsLinkWithTheTypeAlwaysWritten(): void
    {
        $q = parse_query('lat=-33.868800&lon=151.209300&t=s&s=1');
        $this->assertSame('/soft/gondrel/map.php?lat=-33.868800&lon=151.209300&t=s&s=1', page_url($q));
        $this->assertSame(
            '/soft/gondrel/map.php?lat=51.500000&lon=-0.127500&t=n',
            page_url(parse_query('lat=51.500000&lon=-0.127500'))
        );
    }

    /** @return array<string, array{float, string}> */
    public static function dmsCases(): array
    {
        return [
            'zero' => [0.0, '0°0\'0.00"'],
            'minus zero has no sign' => [-0.0, '0°0\'0.00"'],
            'magnitude only' => [-12.5, '12°30\'0.00"'],
            'whole degrees' => [180.0, '180°0\'0.00"'],
            'just below a whole minute' => [10.999999999, '10°59\'60.00"'],
            'just below the 60.00 rounding' => [0.0166652, '0°0\'59.99"'],
        ];
    }

    /** @dataProvider dmsCases */
    public function testFormatDms(float $degrees, string $text): void
    {
        $this->assertSame($text, format_dms($degrees));
    }

    public function testHemisphereLetters(): void
    {
        $this->assertSame('N0°0\'0.00" E0°0\'0.00"', coordinates_text(0.0, 0.0));
        $this->assertSame('N0°0\'0.00" E0°0\'0.00"', coordinates_text(-0.0, -0.0));
        $this->assertSame('S90°0\'0.00" W180°0\'0.00"', coordinates_text(-90.0, -180.0));
        $this->assertSame('0.000000, 0.000000', decimal_text(-0.0, -0.0));
    }
}
