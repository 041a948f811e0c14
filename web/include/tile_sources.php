<?php
// The tile sources of the four map types and the page's own settings: the defaults of
// config/tile-sources.ini, with the keys of a deployer's override file on top. The file is
// read on every request (it is small, and a changed file takes effect at once); a broken
// file is a fault of the site, reported as such and never as a bad link.
declare(strict_types=1);

namespace Gondrel\Map;

final class ConfigError extends \RuntimeException
{
}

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

final class SiteConfig
{
    /** @param array<string, TileSource> $sources by map type letter */
    public function __construct(
        public readonly array $sources,
        public readonly string $leaflet,
        public readonly int $fullZoom,
        public readonly int $liteZoom,
    ) {
    }

    public function source(string $type): TileSource
    {
        return $this->sources[$type];
    }
}

const DEFAULTS_FILE = __DIR__ . '/../config/tile-sources.ini';
const LOCAL_OVERRIDE_FILE = __DIR__ . '/../config/tile-sources.local.ini';

/** The override file: GONDREL_MAP_TILES when set and not empty, else the local file if any. */
function override_file(): ?string
{
    $named = $_SERVER['GONDREL_MAP_TILES'] ?? getenv('GONDREL_MAP_TILES');
    if (is_string($named) && $named !== '') {
        return $named;
    }
    return is_file(LOCAL_OVERRIDE_FILE) ? LOCAL_OVERRIDE_FILE : null;
}

function load_config(string $defaults = DEFAULTS_FILE, ?string $override = null): SiteConfig
{
    $sections = read_ini($defaults);
    if ($override !== null) {
        foreach (read_ini($override) as $name => $keys) {
            if (!is_array($keys)) {
                throw new ConfigError("$override: '$name' is outside of a section");
            }
            $sections[$name] = array_merge($sections[$name] ?? [], $keys);
        }
    }
    $sources = [];
    foreach (MAP_TYPES as $type) {
        $sources[$type] = tile_source($sections[$type] ?? [], "[$type]");
    }
    $page = $sections['page'] ?? [];
    $leaflet = rtrim(text_key($page, 'leaflet', '[page]'), '/');
    if (!str_starts_with($leaflet, '/')) {
        throw new ConfigError('[page] leaflet must be a path on this host, such as /javascript/leaflet');
    }
    return new SiteConfig($sources, $leaflet, zoom_key($page, 'full_zoom', '[page]'),
        zoom_key($page, 'lite_zoom', '[page]'));
}

/** @return array<string, mixed> */
function read_ini(string $path): array
{
    if (!is_file($path) || !is_readable($path)) {
        throw new ConfigError("$path cannot be read");
    }
    $sections = @parse_ini_file($path, true, INI_SCANNER_RAW);
    if ($sections === false) {
        throw new ConfigError("$path is not a valid INI file");
    }
    return $sections;
}

/** @param array<string, mixed> $keys */
function tile_source(array $keys, string $where): TileSource
{
    $overlays = $keys['overlay'] ?? [];
    if (!is_array($overlays)) {
        throw new ConfigError("$where overlay is written overlay[] = \"URL\"");
    }
    $overlays = array_values(array_map('strval', $overlays));
    foreach (array_merge([text_key($keys, 'url', $where)], $overlays) as $template) {
        check_template($template, $where);
    }
    $subdomains = (string) ($keys['subdomains'] ?? '');
    if (preg_match('/\A[a-z0-9]*\z/', $subdomains) !== 1) {
        throw new ConfigError("$where subdomains must be letters or digits, such as abc");
    }
    return new TileSource($keys['url'], $subdomains, zoom_key($keys, 'max_zoom', $where),
        text_key($keys, 'attribution', $where), (string) ($keys['attribution_url'] ?? ''),
        $overlays);
}

function check_template(string $template, string $where): void
{
    $parts = parse_url(str_replace(['{z}', '{x}', '{y}', '{s}'], ['0', '0', '0', 'a'], $template));
    if ($parts === false || !in_array($parts['scheme'] ?? '', ['http', 'https'], true)
        || !isset($parts['host']) || !str_contains($template, '{z}')
        || !str_contains($template, '{x}') || !str_contains($template, '{y}')) {
        throw new ConfigError("$where '$template' is not an http(s) URL with {z}, {x} and {y}");
    }
}

/** @param array<string, mixed> $keys */
function text_key(array $keys, string $name, string $where): string
{
    $value = $keys[$name] ?? '';
    if (!is_string($value) || trim($value) === '') {
        throw new ConfigError("$where needs $name");
    }
    return $value;
}

/** @param array<string, mixed> $keys */
function zoom_key(array $keys, string $name, string $where): int
{
    $value = $keys[$name] ?? '';
    if (!is_string($value) || preg_match('/\A[0-9]{1,2}\z/', $value) !== 1 || (int) $value > 22) {
        throw new ConfigError("$where $name must be a zoom level from 0 to 22");
    }
    return (int) $value;
}

/** The origins that tile templates load from, as a Content-Security-Policy lists them. */
function tile_origins(SiteConfig $config): array
{
    $origins = [];
    foreach ($config->sources as $source) {
        foreach ($source->templates() as $template) {
            $parts = parse_url(str_replace(['{z}', '{x}', '{y}', '{s}'], ['0', '0', '0', 'gondrel-subdomain'], $template));
            $host = str_replace('gondrel-subdomain', '*', $parts['host']);
            $origins[] = $parts['scheme'] . '://' . $host . (isset($parts['port']) ? ':' . $parts['port'] : '');
        }
    }
    return array_values(array_unique($origins));
}
