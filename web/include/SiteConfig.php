<?php

declare(strict_types=1);

namespace Gondrel\Map;

/** The map types' tile sources and the page's own settings. */
final class SiteConfig
{
    /** @param array<string, TileSource> $sources by map type letter */
    public function __construct(
        public readonly array $sources,
        public readonly string $leaflet,
        public readonly int $fullZoom,
        public readonly int $liteZoom,
        public readonly bool $tileProxy = false,
    ) {
    }

    public function source(string $type): TileSource
    {
        return $this->sources[$type];
    }
}
