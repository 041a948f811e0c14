<?php

// The texts of a position: Gondrel's coordinates text (hemisphere letter, then degrees,
// minutes and seconds) and the decimal text of its map link. Both are written exactly as
// Gondrel writes them, so the page shows what the sender's message box stood for.
declare(strict_types=1);

namespace Gondrel\Map;

/**
 * The magnitude of a coordinate as degrees, minutes and seconds: "55°45'20.88\"". The
 * seconds are rounded only by their two decimals, with no carry into the minutes, so
 * 59.995 seconds and more read "60.00", as on the device.
 */
function format_dms(float $degrees): string
{
    $x = abs($degrees);
    $whole = (int) $x;
    $minutesValue = ($x - $whole) * 60.0;
    $minutes = (int) $minutesValue;
    $seconds = ($minutesValue - $minutes) * 60.0;
    return sprintf("%d\u{00B0}%d'%.2f\"", $whole, $minutes, $seconds);
}

/** "N55°45'20.88\" E37°37'3.36\"": a coordinate of exactly zero takes N or E. */
function coordinates_text(float $lat, float $lon): string
{
    return ($lat < 0.0 ? 'S' : 'N') . format_dms($lat) . ' '
        . ($lon < 0.0 ? 'W' : 'E') . format_dms($lon);
}

/** One coordinate as the map link writes it: six decimals, a minus sign for south and west. */
function decimal_degrees(float $degrees): string
{
    return sprintf('%.6f', $degrees + 0.0);
}

/** "55.755800, 37.617600": what the copy button copies and map searches understand. */
function decimal_text(float $lat, float $lon): string
{
    return decimal_degrees($lat) . ', ' . decimal_degrees($lon);
}
