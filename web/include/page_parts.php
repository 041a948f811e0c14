<?php
// The pieces that both pages show: the position's texts, the links that hand it on, the
// one-tile map with its marker, and the tile source's credit.
declare(strict_types=1);

namespace Gondrel\Map;

/** The head of a page, up to and including its title. */
function page_head(string $title): string
{
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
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

/** The inline style that puts the marker on the position's pixel of the tile. */
function pin_style(TilePoint $tile): string
{
    return sprintf('.tile .pin{left:%dpx;top:%dpx}', $tile->pixelX, $tile->pixelY);
}

/**
 * The tile that holds the position (and its overlays), with the marker over it. Tile
 * requests name this site (the origin) as their referrer, as tile usage policies ask, but
 * never the page's link, which holds the position.
 */
function tile_map(TileSource $source, TilePoint $tile): string
{
    $size = ' width="' . TILE_SIZE . '" height="' . TILE_SIZE . '" referrerpolicy="origin"';
    $html = '<div class="tile"><img src="' . h($source->tileUrl($tile)) . '"' . $size
        . ' alt="Map around the position">';
    foreach (array_keys($source->overlays) as $index) {
        $html .= '<img class="overlay" src="' . h($source->tileUrl($tile, $index)) . '"' . $size . ' alt="">';
    }
    return $html . "<span class=\"pin\"></span></div>\n";
}

/** The tile at the page's lite zoom, or the source's deepest if that is shallower. */
function lite_tile(MapQuery $q, SiteConfig $config): TilePoint
{
    return tile_point($q->lat, $q->lon, min($config->liteZoom, $config->source($q->type)->maxZoom));
}
