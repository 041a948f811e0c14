<?php

// Loads the map page's code: each class from the file of its name in this folder when it is
// first used, and the files of functions and constants (which PHP cannot load on use) all
// at once, in the one list below. The page, the nginx configuration writer and the unit
// tests start here.
declare(strict_types=1);

namespace Gondrel\Map;

spl_autoload_register(static function (string $class): void {
    $prefix = __NAMESPACE__ . '\\';
    $name = substr($class, strlen($prefix));
    // Only a plain class name of this namespace names a file here (no folder, no dots).
    if (str_starts_with($class, $prefix) && preg_match('/\A\w+\z/', $name) === 1 && is_file(__DIR__ . "/$name.php")) {
        require __DIR__ . "/$name.php";
    }
});

foreach (
    [
        'query',
        'coordinates',
        'tile_math',
        'tile_mosaic',
        'tile_sources',
        'links',
        'html',
        'headers',
        'page_parts',
        'page_lite',
        'page_full',
        'page_bad_link',
        'app',
    ] as $file
) {
    require_once __DIR__ . "/$file.php";
}
