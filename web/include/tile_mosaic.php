<?php

// The map without script: two by two tiles chosen around the position's pixel, so that a
// view centred on the marker shows the place with its surroundings on every side, however
// near the position lies to its own tile's edge. The position's pixel always lies at least
// half a tile from the mosaic's edges, so any view up to a tile wide and high is covered.
declare(strict_types=1);

namespace Gondrel\Map;

function tile_mosaic(TilePoint $tile): TileMosaic
{
    $half = intdiv(TILE_SIZE, 2);
    // The neighbour goes on the side the pixel is nearer: one column to the west when the
    // pixel lies in its tile's western half, and one row to the north likewise.
    $west = $tile->pixelX < $half ? 1 : 0;
    $north = $tile->pixelY < $half ? 1 : 0;
    $world = 2 ** $tile->zoom;
    $cells = [];
    for ($row = 0; $row < 2; ++$row) {
        $y = $tile->y - $north + $row;
        if ($y < 0 || $y >= $world) {
            continue;  // beyond the square world's top or bottom there is no tile: the background shows
        }
        for ($column = 0; $column < 2; ++$column) {
            $x = ($tile->x - $west + $column + $world) % $world;  // east and west meet at 180°
            $holds = $column === $west && $row === $north;
            // Each cell's pixel is the position's, counted from that cell's corner.
            $cell = new TilePoint(
                $tile->zoom,
                $x,
                $y,
                $tile->pixelX + ($west - $column) * TILE_SIZE,
                $tile->pixelY + ($north - $row) * TILE_SIZE
            );
            $cells[] = new MosaicCell($column, $row, $cell, $holds);
        }
    }
    return new TileMosaic($tile->pixelX + $west * TILE_SIZE, $tile->pixelY + $north * TILE_SIZE, $cells);
}
