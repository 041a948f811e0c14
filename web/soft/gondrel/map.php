<?php

// The map page that Gondrel's links open: /soft/gondrel/map.php?lat=…&lon=…[&t=…][&s=1].
declare(strict_types=1);

require __DIR__ . '/../../include/autoload.php';

Gondrel\Map\serve();
