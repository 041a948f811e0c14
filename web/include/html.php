<?php

// Escaping for HTML text and attribute values; every value a page shows goes through it.
// Only HTML 4's entities (&#039;, never HTML 5's &apos;), which every browser knows: an old
// or text browser shows an entity it does not know as it stands or as another character.
declare(strict_types=1);

namespace Gondrel\Map;

function h(string $text): string
{
    return htmlspecialchars($text, ENT_QUOTES | ENT_SUBSTITUTE | ENT_HTML401, 'UTF-8');
}
