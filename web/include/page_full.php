<?php

// The full page: a Leaflet map (map.js builds it from the JSON element; no inline script)
// with the texts, the copy button and the links above it. Without JavaScript, the lite
// page's map view and type links take the map's place (the noscript block and its style).
declare(strict_types=1);

namespace Gondrel\Map;

// Leaflet gives a tile that it removes an empty GIF as a data: URL, so that the browser
// drops the tile's request; the full page allows images of that scheme, the others do not.
const LEAFLET_IMAGE_SOURCES = ['data:'];

/** @return array{0: string, 1: list<string>, 2: list<string>} the page, its inline style blocks and the image sources it needs besides the tiles' */
function full_page(MapQuery $q, SiteConfig $config): array
{
    $source = $config->source($q->type);
    $mosaic = lite_mosaic($q, $config);
    // The map's element stays empty without script: the view below takes its place.
    $style = '#map{display:none}' . mosaic_style($mosaic);
    $leaflet = h($config->leaflet);
    $html = page_head(coordinates_text($q->lat, $q->lon))
        . "<link rel=\"stylesheet\" href=\"$leaflet/leaflet.css\">\n"
        . "<link rel=\"stylesheet\" href=\"lite.css\">\n"
        . "<link rel=\"stylesheet\" href=\"map.css\">\n"
        . "<script src=\"$leaflet/leaflet.min.js\" defer></script>\n"
        . "<script src=\"map.js\" defer></script>\n"
        . "</head>\n<body class=\"full\">\n<header class=\"place\">\n"
        . position_texts($q, true)
        . hand_on_links($q, min($config->fullZoom, $source->maxZoom))
        . "</header>\n<div id=\"map\" class=\"map\"></div>\n<noscript>\n"
        . '<style>' . $style . "</style>\n"
        . map_view($source, $mosaic)
        . attribution($source)
        . map_type_links($q)
        . "</noscript>\n"
        . '<script type="application/json" id="map-data">' . map_data($q, $config) . "</script>\n"
        . "</body>\n</html>\n";
    return [$html, [$style], LEAFLET_IMAGE_SOURCES];
}

/** What map.js needs: the position, the zoom and every map type's source. */
function map_data(MapQuery $q, SiteConfig $config): string
{
    $sources = [];
    foreach ($config->sources as $type => $source) {
        $sources[$type] = [
            'name' => MAP_TYPE_NAMES[$type],
            'url' => $source->url,
            'subdomains' => $source->subdomains,
            'maxZoom' => $source->maxZoom,
            'attribution' => $source->attribution,
            'attributionUrl' => $source->attributionUrl,
            'overlays' => $source->overlays,
        ];
    }
    $data = ['lat' => $q->lat, 'lon' => $q->lon, 'type' => $q->type,
        'zoom' => min($config->fullZoom, $config->source($q->type)->maxZoom), 'sources' => $sources];
    // The HEX flags keep "</script>" and quotes of a deployer's texts from closing the element.
    return json_encode($data, JSON_THROW_ON_ERROR | JSON_HEX_TAG | JSON_HEX_AMP | JSON_HEX_APOS
        | JSON_HEX_QUOT | JSON_UNESCAPED_SLASHES | JSON_UNESCAPED_UNICODE);
}
