<?php

declare(strict_types=1);

namespace Gondrel\Map;

/** A valid position and how to show it. */
final class MapQuery
{
    public function __construct(
        public readonly float $lat,
        public readonly float $lon,
        public readonly string $type,
        public readonly bool $lite,
    ) {
    }

    /** The same position with another map type or page form. */
    public function with(?string $type = null, ?bool $lite = null): MapQuery
    {
        return new MapQuery($this->lat, $this->lon, $type ?? $this->type, $lite ?? $this->lite);
    }
}
