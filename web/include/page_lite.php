<?php
// The lite page: no script, one tile with a CSS-placed marker, the texts and the links.
// Everything but the tile image is in the HTML itself, so an old handheld browser makes
// two requests in all.
declare(strict_types=1);

namespace Gondrel\Map;

const LITE_CSS_FILE = __DIR__ . '/../soft/gondrel/lite.css';

/** @return array{0: string, 1: list<string>} the page and its inline style blocks */
function lite_page(MapQuery $q, SiteConfig $config): array
{
    $source = $config->source($q->type);
    $tile = lite_tile($q, $config);
    $style = trim((string) file_get_contents(LITE_CSS_FILE)) . pin_style($tile);
    $html = page_head(coordinates_text($q->lat, $q->lon))
        . '<style>' . $style . "</style>\n</head>\n<body class=\"lite\">\n<main>\n"
        . position_texts($q, false)
        . tile_map($source, $tile)
        . attribution($source)
        . map_type_links($q)
        . hand_on_links($q, $tile->zoom)
        . "</main>\n</body>\n</html>\n";
    return [$html, [$style]];
}
