<?php

// The answer to a link without a valid position. It shows nothing of the link itself.
declare(strict_types=1);

namespace Gondrel\Map;

const BAD_LINK_TEXT = 'This link holds no valid position.';

function bad_link_page(): string
{
    return page_head('No position')
        . "</head>\n<body>\n<h1>No position</h1>\n<p>" . h(BAD_LINK_TEXT) . "</p>\n"
        . '<p>A Gondrel map link looks like <code>' . h(PAGE_PATH)
        . "?lat=55.755800&amp;lon=37.617600&amp;t=n</code>.</p>\n</body>\n</html>\n";
}
