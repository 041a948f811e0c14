<?php

// The code under test: the page's, and the nginx configuration writer's.
declare(strict_types=1);

require __DIR__ . '/../../include/autoload.php';
require __DIR__ . '/../../server/nginx_conf_writer.php';
