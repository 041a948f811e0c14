<?php

declare(strict_types=1);

namespace Gondrel\Map;

/** The mosaic's tiles and the position's pixel counted from the mosaic's top left corner. */
final class TileMosaic
{
    /** @param list<MosaicCell> $cells */
    public function __construct(
        public readonly int $pixelX,
        public readonly int $pixelY,
        public readonly array $cells,
    ) {
    }
}
