<?php

// Where a position lies in the tiles of a web map (the spherical Mercator projection that
// every common tile source uses, 256-pixel tiles). The lite page shows one tile and puts
// its marker on the position's pixel inside it.
declare(strict_types=1);

namespace Gondrel\Map;

const TILE_SIZE = 256;
const MERCATOR_LIMIT = 85.0511287798;  // the latitude where the square world map ends

function tile_point(float $lat, float $lon, int $zoom): TilePoint
{
    $world = TILE_SIZE * (2 ** $zoom);
    $x = ($lon + 180.0) / 360.0 * $world;
    $clamped = max(-MERCATOR_LIMIT, min(MERCATOR_LIMIT, $lat));
    $sin = sin(deg2rad($clamped));
    $y = (0.5 - log((1.0 + $sin) / (1.0 - $sin)) / (4.0 * M_PI)) * $world;
    // Longitude 180 is longitude -180: it wraps to the first column. Beyond the square's
    // edge in latitude, the pole's row is the nearest there is.
    $column = ((int) floor($x)) % $world;
    $row = max(0, min($world - 1, (int) floor($y)));
    return new TilePoint(
        $zoom,
        intdiv($column, TILE_SIZE),
        intdiv($row, TILE_SIZE),
        $column % TILE_SIZE,
        $row % TILE_SIZE
    );
}
