<?php

// The lite page, for the handhelds' old browsers: HTML 4.01 and CSS 2 only, no script, the
// mosaic of tiles with the marker at the centre of its view, the texts and the links.
// Everything but the tiles is in the HTML itself, so the page is one request and its tiles.
declare(strict_types=1);

namespace Gondrel\Map;

const LITE_CSS_FILE = __DIR__ . '/../soft/gondrel/lite.css';

/** @return array{0: string, 1: list<string>, 2: list<string>} the page, its inline style blocks and the image sources it needs besides the tiles' */
function lite_page(MapQuery $q, SiteConfig $config): array
{
    $source = $config->source($q->type);
    $mosaic = lite_mosaic($q, $config);
    $style = trim((string) file_get_contents(LITE_CSS_FILE)) . mosaic_style($mosaic);
    $html = page_head(coordinates_text($q->lat, $q->lon), HTML4_DOCTYPE)
        . '<style type="text/css">' . $style . "</style>\n</head>\n<body class=\"lite\">\n<div class=\"main\">\n"
        . position_texts($q, false)
        . map_view($source, $mosaic)
        . attribution($source)
        . map_type_links($q)
        . hand_on_links($q, lite_zoom($q, $config))
        . "</div>\n</body>\n</html>\n";
    return [$html, [$style], []];
}
