<?php

declare(strict_types=1);

namespace Gondrel\Map;

/** A tile and the position's pixel inside it. */
final class TilePoint
{
    public function __construct(
        public readonly int $zoom,
        public readonly int $x,
        public readonly int $y,
        public readonly int $pixelX,
        public readonly int $pixelY,
    ) {
    }
}
