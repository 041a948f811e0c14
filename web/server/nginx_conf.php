<?php

// Writes the parts of nginx's configuration that come from the page's own code and
// configuration, so that nginx answers as the page does:
//
//     php web/server/nginx_conf.php FOLDER      (GONDREL_MAP_TILES names an override file)
//
// FOLDER/http.conf       the tile proxy's resolver and the tiles that exist (http level)
// FOLDER/server.conf     the tile proxy's locations and nginx's own answers (server level)
// FOLDER/security-headers.conf   the page's security headers, for nginx's own answers
// FOLDER/answers/*.html  the short pages of nginx's own answers (unavailable, 405, ...)
//
// nginx finds FOLDER as gondrel-map/ beside its main configuration file. Run it again after
// a change of a tile source or of the page's code, then reload nginx.
declare(strict_types=1);

require __DIR__ . '/../include/autoload.php';
require __DIR__ . '/nginx_conf_writer.php';

if (PHP_SAPI === 'cli') {
    exit(Gondrel\Map\write_nginx_conf($argv));
}
