<?php

// The query of a map link, as Gondrel writes it: lat and lon in decimal degrees, the map
// type letter t and the lite flag s. The raw query string is read here, not PHP's $_GET,
// so that a repeated key or an array key (lat[]=1) is seen and refused instead of PHP
// silently keeping the last value or building an array.
declare(strict_types=1);

namespace Gondrel\Map;

const MAP_TYPES = ['n', 's', 'h', 'p'];
const DEFAULT_MAP_TYPE = 'n';
const LONGEST_VALUE = 64;     // far more than any number or letter of a real link
const LONGEST_QUERY = 4096;   // past this the link is refused as a whole
const KNOWN_KEYS = ['lat', 'lon', 't', 's'];

/**
 * The query's position and choices, or null when the link holds no valid position.
 * Keys other than the four are ignored (messengers and mail clients append their own),
 * except as array keys of the four.
 */
function parse_query(string $query): ?MapQuery
{
    if (strlen($query) > LONGEST_QUERY) {
        return null;
    }
    $values = [];
    foreach ($query === '' ? [] : explode('&', $query) as $pair) {
        $parts = explode('=', $pair, 2);
        $key = urldecode($parts[0]);
        $base = strstr($key, '[', true);
        if ($base !== false && in_array($base, KNOWN_KEYS, true)) {
            return null;  // lat[]=1, t[x]=n
        }
        if (!in_array($key, KNOWN_KEYS, true)) {
            continue;
        }
        if (array_key_exists($key, $values)) {
            return null;  // which of two positions would be meant?
        }
        $value = urldecode($parts[1] ?? '');
        if (strlen($value) > LONGEST_VALUE) {
            return null;
        }
        $values[$key] = $value;
    }
    $lat = parse_degrees($values['lat'] ?? '', 90.0);
    $lon = parse_degrees($values['lon'] ?? '', 180.0);
    if ($lat === null || $lon === null) {
        return null;
    }
    return new MapQuery($lat, $lon, map_type($values['t'] ?? ''), ($values['s'] ?? '') === '1');
}

/** A plain decimal number (optional minus sign, digits, optional fraction) within ±limit. */
function parse_degrees(string $text, float $limit): ?float
{
    // \z, not $: "$" would also match before a final line feed.
    if (preg_match('/\A-?(?:[0-9]+(?:\.[0-9]*)?|\.[0-9]+)\z/', $text) !== 1) {
        return null;
    }
    $value = (float) $text;
    if (!is_finite($value) || abs($value) > $limit) {
        return null;
    }
    return $value + 0.0;  // -0 is 0: no minus sign, the northern and eastern letters
}

/** The map type letter: one of the four, anything else is Normal. */
function map_type(string $letter): string
{
    return in_array($letter, MAP_TYPES, true) ? $letter : DEFAULT_MAP_TYPE;
}
