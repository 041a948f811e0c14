<?php

// The files of nginx's configuration that server/nginx_conf.php writes, from the page's own
// code and tile configuration.
declare(strict_types=1);

namespace Gondrel\Map;

const CA_CERTIFICATES = '/etc/ssl/certs/ca-certificates.crt';
const UNAVAILABLE_TEXT = 'The map page is not available right now.';
const FORBIDDEN_IN_NGINX_STRINGS = '/["\\\\$\x00-\x1f\x7f]/';

/** The answers of nginx itself, by file: [title, text]. The bad link's page is the page's own. */
function answer_pages(): array
{
    return [
        'unavailable.html' => ['Map page not available',
            UNAVAILABLE_TEXT . ' Please try again in a few minutes.'],
        'not-allowed.html' => ['Not allowed',
            'The map page only shows pages: it answers GET and HEAD requests and takes nothing in.'],
        'not-found.html' => ['Not found', 'There is no page at this address.'],
    ];
}

function short_page(string $title, string $text): string
{
    return page_head($title) . "</head>\n<body>\n<h1>" . h($title) . "</h1>\n<p>" . h($text)
        . "</p>\n</body>\n</html>\n";
}

/** A value as an nginx string; a character that nginx would read otherwise is refused. */
function nginx_string(string $value, string $what): string
{
    if (preg_match(FORBIDDEN_IN_NGINX_STRINGS, $value) === 1) {
        throw new ConfigError("$what '$value' holds a character that nginx's configuration cannot take");
    }
    return '"' . $value . '"';
}

function security_headers_conf(): string
{
    $lines = ["# The page's security headers on nginx's own answers (server/nginx_conf.php)."];
    foreach (common_headers(content_security_policy([], [])) as $name => $value) {
        if ($name !== 'Content-Type') {
            $lines[] = "add_header $name " . nginx_string($value, $name) . ' always;';
        }
    }
    return implode("\n", $lines) . "\n";
}

/**
 * A regular expression of the decimal numbers from 0 to $max, without leading zeros: the
 * tile numbers that a zoom has.
 */
function numbers_up_to(int $max): string
{
    $digits = (string) $max;
    $shorter = [];
    for ($length = 1; $length < strlen($digits); ++$length) {
        $shorter[] = $length === 1 ? '[0-9]' : '[1-9]' . any_digits($length - 1);
    }
    $choices = array_merge($shorter, [same_length_up_to($digits, true)]);
    return count($choices) === 1 ? $choices[0] : '(?:' . implode('|', $choices) . ')';
}

/** The numbers of as many digits as $digits, up to it (the first digit not 0 if $leading). */
function same_length_up_to(string $digits, bool $leading): string
{
    $low = $leading && strlen($digits) > 1 ? 1 : 0;
    $first = (int) $digits[0];
    $rest = strlen($digits) - 1;
    if ($rest === 0) {
        return digit_class($low, $first);
    }
    $choices = [];
    if ($first > $low) {
        $choices[] = digit_class($low, $first - 1) . any_digits($rest);
    }
    $choices[] = $first . same_length_up_to(substr($digits, 1), false);
    return count($choices) === 1 ? $choices[0] : '(?:' . implode('|', $choices) . ')';
}

function any_digits(int $count): string
{
    return $count === 1 ? '[0-9]' : '[0-9]{' . $count . '}';
}

function digit_class(int $from, int $to): string
{
    return $from === $to ? (string) $from : "[$from-$to]";
}

/** The tile paths of a layer that exist: zoom 0 to its deepest, x and y within the zoom. */
function layer_path_pattern(string $layer, int $maxZoom): string
{
    $zooms = [];
    for ($zoom = 0; $zoom <= $maxZoom; ++$zoom) {
        $range = numbers_up_to(2 ** $zoom - 1);
        $zooms[] = "$zoom/$range/$range";
    }
    return '~^' . TILE_PROXY_PATH . "/$layer/(?:" . implode('|', $zooms) . ')$';
}

/**
 * The layers of the proxy: name => [direct template, max zoom], base layers and overlays.
 *
 * @return array<string, array{string, int}>
 */
function proxy_layers(SiteConfig $config): array
{
    $layers = [];
    foreach ($config->sources as $type => $source) {
        $direct = $source->direct ?? $source;
        foreach ($direct->templates() as $index => $template) {
            $sub = $direct->subdomains === '' ? '' : $direct->subdomains[0];
            $layers[tile_layer($type, $index === 0 ? null : $index - 1)] =
                [str_replace('{s}', $sub, $template), $direct->maxZoom];
        }
    }
    return $layers;
}

/** A file of web/conf/, which the written configuration includes. */
function conf_file(string $name): string
{
    return dirname(__DIR__) . "/conf/$name";
}

/**
 * nginx's resolver for the sources' host names, from the host's own, so that a name is
 * looked up when a tile is first asked for, not when nginx starts (which would fail
 * without a network).
 */
function resolver_line(string $resolvConf = '/etc/resolv.conf'): string
{
    $servers = [];
    foreach (@file($resolvConf, FILE_IGNORE_NEW_LINES) ?: [] as $line) {
        if (preg_match('/^\s*nameserver\s+([0-9a-fA-F.:]+)\s*$/', $line, $m) === 1) {
            $servers[] = str_contains($m[1], ':') ? "[$m[1]]" : $m[1];
        }
    }
    return $servers === [] ? "# No nameserver in $resolvConf: sources must be given by address.\n"
        : 'resolver ' . implode(' ', $servers) . " valid=300s;\nresolver_timeout 5s;\n";
}

function http_conf(SiteConfig $config): string
{
    $text = "# The map page's tile proxy: the tiles that exist (server/nginx_conf.php).\n";
    if (!$config->tileProxy) {
        return $text . "# The tile proxy is off: browsers load tiles from the sources.\n";
    }
    $ranges = '';
    foreach (proxy_layers($config) as $layer => [, $maxZoom]) {
        $ranges .= '    "' . layer_path_pattern($layer, $maxZoom) . "\" 1;\n";  // digits and / only
    }
    return $text . resolver_line() . "map \$uri \$gondrel_tile_exists {\n    default 0;\n$ranges}\n";
}

function tile_locations(SiteConfig $config): string
{
    if (!$config->tileProxy) {
        return '';
    }
    $text = "location ^~ " . TILE_PROXY_PATH . "/ {\n"
        . "    include gondrel-map/security-headers.conf;\n"
        . '    include ' . nginx_string(conf_file('tile-proxy.conf'), 'the conf folder') . ";\n"
        . "    return 404;  # a layer that is not configured\n";
    foreach (proxy_layers($config) as $layer => [$template, $maxZoom]) {
        if (str_contains($template, ' ')) {
            throw new ConfigError("[$layer] url '$template' holds a space");
        }
        nginx_string($template, "[$layer] url");
        $url = parse_url($template);
        $target = strtr($template, ['{z}' => '$gondrel_z', '{x}' => '$gondrel_x', '{y}' => '$gondrel_y']);
        $text .= '    location ~ ^' . TILE_PROXY_PATH
            . "/$layer/(?<gondrel_z>[0-9]+)/(?<gondrel_x>[0-9]+)/(?<gondrel_y>[0-9]+)$ {\n"
            . "        if (\$gondrel_tile_exists = 0) {\n            return 404;\n        }\n"
            . '        proxy_pass "' . $target . "\";\n"
            // The source's template is part of the key: a changed source never answers
            // with the tiles of the one before.
            . '        proxy_cache_key "' . $template . " \$gondrel_z/\$gondrel_x/\$gondrel_y\";\n"
            . '        include ' . nginx_string(conf_file('tile-request-headers.conf'), 'the conf folder') . ";\n";
        if ($url['scheme'] === 'https') {
            $text .= "        proxy_ssl_server_name on;\n";
            if (is_file(CA_CERTIFICATES)) {
                $text .= "        proxy_ssl_verify on;\n"
                    . '        proxy_ssl_trusted_certificate ' . CA_CERTIFICATES . ";\n";
            }
        }
        $text .= "    }\n";
    }
    return $text . "}\n";
}

function server_conf(SiteConfig $config, string $answers): string
{
    return "# The map page's own answers and tile proxy (server/nginx_conf.php).\n"
        . "location ^~ /soft/gondrel/answers/ {\n    internal;\n"
        . '    alias ' . nginx_string($answers . '/', 'the answers folder') . ";\n"
        . "    include gondrel-map/security-headers.conf;\n"
        . "    add_header Cache-Control no-store always;\n"
        . "    location = /soft/gondrel/answers/not-allowed.html {\n"
        . "        include gondrel-map/security-headers.conf;\n"
        . "        add_header Cache-Control no-store always;\n"
        . "        add_header Allow \"GET, HEAD\" always;\n    }\n}\n"
        . tile_locations($config);
}

function write_file(string $path, string $text): void
{
    // Written beside and renamed, so that a reloading nginx never reads half a file.
    if (file_put_contents("$path.new", $text) !== strlen($text) || !rename("$path.new", $path)) {
        throw new ConfigError("$path cannot be written");
    }
}

/** The command: writes the files into the folder that $argv names; 0, else 1 or 2 with a message. */
function write_nginx_conf(array $argv): int
{
    if (count($argv) !== 2) {
        fwrite(STDERR, "usage: php nginx_conf.php FOLDER\n");
        return 2;
    }
    try {
        $folder = rtrim($argv[1], '/');
        $answers = "$folder/answers";
        if (!is_dir($answers) && !mkdir($answers, 0755, true)) {
            throw new ConfigError("$answers cannot be made");
        }
        $config = load_config(DEFAULTS_FILE, override_file());
        $answers = (string) realpath($answers);
        foreach (answer_pages() as $file => [$title, $text]) {
            write_file("$answers/$file", short_page($title, $text));
        }
        write_file("$answers/bad-link.html", bad_link_page());
        write_file("$answers/site-fault.html", site_fault_response()->body);
        write_file("$folder/security-headers.conf", security_headers_conf());
        write_file("$folder/http.conf", http_conf($config));
        write_file("$folder/server.conf", server_conf($config, $answers));
    } catch (ConfigError $fault) {
        fwrite(STDERR, 'nginx_conf.php: ' . $fault->getMessage() . "\n");
        return 1;
    }
    return 0;
}
