<?php
// Escaping for HTML text and attribute values; every value a page shows goes through it.
declare(strict_types=1);

namespace Gondrel\Map;

function h(string $text): string
{
    return htmlspecialchars($text, ENT_QUOTES | ENT_SUBSTITUTE | ENT_HTML5, 'UTF-8');
}
