<?php

// Links that hand the position on, and the page's own links to its other forms.
declare(strict_types=1);

namespace Gondrel\Map;

const PAGE_PATH = '/soft/gondrel/map.php';
const TILE_PROXY_PATH = '/soft/gondrel/tiles';  // the tile proxy's layers, under the page's folder
const MAP_TYPE_NAMES = ['n' => 'Normal', 's' => 'Satellite', 'h' => 'Hybrid', 'p' => 'Physical'];

/** The position as a geo URI (RFC 5870), which map apps on phones and desktops open. */
function geo_uri(MapQuery $q): string
{
    return 'geo:' . decimal_degrees($q->lat) . ',' . decimal_degrees($q->lon);
}

/** The position on openstreetmap.org, with its marker, at the given zoom. */
function osm_url(MapQuery $q, int $zoom): string
{
    $lat = decimal_degrees($q->lat);
    $lon = decimal_degrees($q->lon);
    return "https://www.openstreetmap.org/?mlat=$lat&mlon=$lon#map=$zoom/$lat/$lon";
}

/** This page's link for the query, in the form Gondrel writes it (host-relative). */
function page_url(MapQuery $q): string
{
    return PAGE_PATH . '?lat=' . decimal_degrees($q->lat) . '&lon=' . decimal_degrees($q->lon)
        . '&t=' . $q->type . ($q->lite ? '&s=1' : '');
}
