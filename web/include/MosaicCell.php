<?php

declare(strict_types=1);

namespace Gondrel\Map;

/** One tile of the mosaic: its column and row there (0 or 1) and which tile it is. */
final class MosaicCell
{
    public function __construct(
        public readonly int $column,
        public readonly int $row,
        public readonly TilePoint $tile,
        public readonly bool $holdsPosition,
    ) {
    }
}
