<?php

// The pieces that both pages show: the position's texts, the links that hand it on, the
// map without script with its marker, and the tile source's credit.
declare(strict_types=1);

namespace Gondrel\Map;

const HTML5_DOCTYPE = '<!DOCTYPE html>';
// The lite page is HTML 4.01 Strict, which the old handheld browsers it is for know.
const HTML4_DOCTYPE = '<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.01//EN" "http://www.w3.org/TR/html4/strict.dtd">';

/** The head of a page, up to and including its title; its charset line is HTML 4's and 5's. */
function page_head(string $title, string $doctype = HTML5_DOCTYPE): string
{
    return $doctype . "\n<html lang=\"en\">\n<head>\n"
        . "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
        . "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        . "<meta name=\"referrer\" content=\"no-referrer\">\n"
        . '<title>' . h($title) . "</title>\n";
}

/** The coordinates text as a heading and the decimal text, with the copy button if asked. */
function position_texts(MapQuery $q, bool $copyButton): string
{
    $button = $copyButton
        ? ' <button type="button" id="copy" class="copy" hidden>Copy</button>'
        : '';
    return '<h1 class="dms">' . h(coordinates_text($q->lat, $q->lon)) . "</h1>\n"
        . '<p class="decimal"><span id="decimal">' . h(decimal_text($q->lat, $q->lon))
        . '</span>' . $button . "</p>\n";
}

/** The links to map apps, to openstreetmap.org and to this page's other form. */
function hand_on_links(MapQuery $q, int $zoom): string
{
    $other = $q->lite ? 'Full map' : 'Lite page';
    return '<p class="links"><a href="' . h(geo_uri($q)) . '" class="geo">Open in a map app</a>'
        . ' · <a href="' . h(osm_url($q, $zoom)) . '" class="osm" rel="noreferrer">OpenStreetMap</a>'
        . ' · <a href="' . h(page_url($q->with(lite: !$q->lite))) . '" class="form">' . $other
        . "</a></p>\n";
}

/** The four map types as links, the shown one marked. */
function map_type_links(MapQuery $q): string
{
    $items = [];
    foreach (MAP_TYPE_NAMES as $type => $name) {
        $items[] = $type === $q->type
            ? '<b>' . h($name) . '</b>'
            : '<a href="' . h(page_url($q->with(type: $type))) . '">' . h($name) . '</a>';
    }
    return '<p class="types">Map: ' . implode(' | ', $items) . "</p>\n";
}

/** The credit that the shown source requires. */
function attribution(TileSource $source): string
{
    $text = h($source->attribution);
    if ($source->attributionUrl !== '') {
        $text = '<a href="' . h($source->attributionUrl) . '" rel="noreferrer">' . $text . '</a>';
    }
    return '<p class="attribution">' . $text . "</p>\n";
}

/** The inline style that puts the position's pixel of the mosaic at the view's centre. */
function mosaic_style(TileMosaic $mosaic): string
{
    return sprintf('.mosaic{margin:-%dpx 0 0 -%dpx}', $mosaic->pixelY, $mosaic->pixelX);
}

/**
 * The map without script: the mosaic's tiles (and their overlays) in a view with the
 * marker at its centre, placed by classes of lite.css (c1: the second column, r1: the
 * second row) and by mosaic_style. Tile requests name this site (the origin) as their
 * referrer, as tile usage policies ask, but never the page's link, which holds the
 * position; HTML 4 browsers do not know the attribute and send what they always send.
 */
function map_view(TileSource $source, TileMosaic $mosaic): string
{
    $size = ' width="' . TILE_SIZE . '" height="' . TILE_SIZE . '" referrerpolicy="origin"';
    $html = '<div class="view"><div class="mosaic">';
    foreach ($mosaic->cells as $cell) {
        $place = ' class="c' . $cell->column . ' r' . $cell->row . '"';
        $alt = $cell->holdsPosition ? 'Map around the position' : '';
        $html .= '<img' . $place . ' src="' . h($source->tileUrl($cell->tile)) . '"' . $size
            . ' alt="' . $alt . '">';
        foreach (array_keys($source->overlays) as $index) {
            $html .= '<img' . $place . ' src="' . h($source->tileUrl($cell->tile, $index)) . '"'
                . $size . ' alt="">';
        }
    }
    return $html . "</div><span class=\"pin\"></span></div>\n";
}

/** The zoom of the map without script: the page's lite zoom, or the source's deepest if shallower. */
function lite_zoom(MapQuery $q, SiteConfig $config): int
{
    return min($config->liteZoom, $config->source($q->type)->maxZoom);
}

function lite_mosaic(MapQuery $q, SiteConfig $config): TileMosaic
{
    return tile_mosaic(tile_point($q->lat, $q->lon, lite_zoom($q, $config)));
}
