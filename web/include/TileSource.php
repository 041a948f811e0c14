<?php

declare(strict_types=1);

namespace Gondrel\Map;

/** One map type's tiles. */
final class TileSource
{
    /** @param list<string> $overlays */
    public function __construct(
        public readonly string $url,
        public readonly string $subdomains,
        public readonly int $maxZoom,
        public readonly string $attribution,
        public readonly string $attributionUrl,
        public readonly array $overlays,
        public readonly ?TileSource $direct = null,
    ) {
    }

    /** The URL of one tile of the base layer or, with $overlay, of that overlay. */
    public function tileUrl(TilePoint $tile, ?int $overlay = null): string
    {
        $template = $overlay === null ? $this->url : $this->overlays[$overlay];
        $sub = $this->subdomains === '' ? '' : $this->subdomains[($tile->x + $tile->y) % strlen($this->subdomains)];
        return strtr($template, ['{z}' => (string) $tile->zoom, '{x}' => (string) $tile->x,
            '{y}' => (string) $tile->y, '{s}' => $sub]);
    }

    /** @return list<string> every template of this source, base first */
    public function templates(): array
    {
        return array_merge([$this->url], $this->overlays);
    }
}
