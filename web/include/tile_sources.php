<?php

// The tile sources of the four map types and the page's own settings: the defaults of
// config/tile-sources.ini, with the keys of a deployer's override file on top. The files
// are parsed once per change (site_config keeps the result in APCu where the host has it,
// keyed on the files' stat, so a changed file takes effect at once); a broken file is a
// fault of the site, reported as such and never as a bad link.
//
// With the tile proxy on (the default), the pages load tiles from this site's own paths,
// /soft/gondrel/tiles/LAYER/Z/X/Y, which nginx serves from its cache in front of the
// configured sources (server/nginx_conf.php writes those locations from the same files).
declare(strict_types=1);

namespace Gondrel\Map;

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
    $page = $sections['page'] ?? [];
    $proxy = switch_key($page, 'tile_proxy', '[page]');
    $sources = [];
    foreach (MAP_TYPES as $type) {
        $source = tile_source($sections[$type] ?? [], "[$type]");
        $sources[$type] = $proxy ? proxied_source($type, $source) : $source;
    }
    $leaflet = rtrim(text_key($page, 'leaflet', '[page]'), '/');
    if (!str_starts_with($leaflet, '/')) {
        throw new ConfigError('[page] leaflet must be a path on this host, such as /javascript/leaflet');
    }
    return new SiteConfig(
        $sources,
        $leaflet,
        zoom_key($page, 'full_zoom', '[page]'),
        zoom_key($page, 'lite_zoom', '[page]'),
        $proxy
    );
}

/**
 * The site's configuration as serve() uses it: parsed once per change of its files. The
 * key holds each file's inode, size, mtime and ctime; a file changed within the last two
 * seconds is parsed anew on every request until it is older, because a second change in
 * the same second could keep all four.
 */
function site_config(): SiteConfig
{
    $override = override_file();
    $key = config_version($override === null ? [DEFAULTS_FILE] : [DEFAULTS_FILE, $override]);
    $cache = $key !== null && function_exists('apcu_enabled') && apcu_enabled();
    if ($cache) {
        $config = apcu_fetch($key);
        if ($config instanceof SiteConfig) {
            return $config;
        }
    }
    $config = load_config(DEFAULTS_FILE, $override);
    if ($cache) {
        apcu_store($key, $config, CACHE_SECONDS);  // keys of earlier versions age out
    }
    return $config;
}

/** @param list<string> $files */
function config_version(array $files): ?string
{
    $parts = [];
    foreach ($files as $path) {
        $stat = is_file($path) ? stat($path) : false;
        if ($stat === false || $stat['mtime'] >= time() - 1) {
            return null;  // load_config reports a missing file
        }
        $parts[] = implode(':', [$path, $stat['dev'], $stat['ino'], $stat['size'], $stat['mtime'], $stat['ctime']]);
    }
    return 'gondrel-map-config ' . implode(' ', $parts);
}

/** The source as the pages see it through the tile proxy: this site's paths, one per layer. */
function proxied_source(string $type, TileSource $direct): TileSource
{
    $overlays = [];
    foreach (array_keys($direct->overlays) as $index) {
        $overlays[] = proxy_template(tile_layer($type, $index));
    }
    return new TileSource(
        proxy_template($type),
        '',
        $direct->maxZoom,
        $direct->attribution,
        $direct->attributionUrl,
        $overlays,
        $direct
    );
}

/** The proxy's name of a map type's base layer or of one of its overlays: n, h, h-1, h-2. */
function tile_layer(string $type, ?int $overlay = null): string
{
    return $overlay === null ? $type : $type . '-' . ($overlay + 1);
}

function proxy_template(string $layer): string
{
    return TILE_PROXY_PATH . "/$layer/{z}/{x}/{y}";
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
    return new TileSource(
        $keys['url'],
        $subdomains,
        zoom_key($keys, 'max_zoom', $where),
        text_key($keys, 'attribution', $where),
        (string) ($keys['attribution_url'] ?? ''),
        $overlays
    );
}

function check_template(string $template, string $where): void
{
    $parts = parse_url(str_replace(['{z}', '{x}', '{y}', '{s}'], ['0', '0', '0', 'a'], $template));
    if (
        $parts === false || !in_array($parts['scheme'] ?? '', ['http', 'https'], true)
        || !isset($parts['host']) || !str_contains($template, '{z}')
        || !str_contains($template, '{x}') || !str_contains($template, '{y}')
    ) {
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
function switch_key(array $keys, string $name, string $where): bool
{
    $value = $keys[$name] ?? '';
    if ($value !== 'on' && $value !== 'off') {
        throw new ConfigError("$where $name must be on or off");
    }
    return $value === 'on';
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

/**
 * The origins that tile templates load from, as a Content-Security-Policy lists them; none
 * through the tile proxy, whose tiles are this site's own.
 *
 * @return list<string>
 */
function tile_origins(SiteConfig $config): array
{
    $origins = [];
    foreach ($config->tileProxy ? [] : $config->sources as $source) {
        foreach ($source->templates() as $template) {
            $sample = str_replace(['{z}', '{x}', '{y}', '{s}'], ['0', '0', '0', 'gondrel-subdomain'], $template);
            $parts = parse_url($sample);
            $host = str_replace('gondrel-subdomain', '*', $parts['host']);
            $origins[] = $parts['scheme'] . '://' . $host . (isset($parts['port']) ? ':' . $parts['port'] : '');
        }
    }
    return array_values(array_unique($origins));
}
