<?php

declare(strict_types=1);

namespace Gondrel\Map;

/** A fault of the tile configuration: the site's, never the link's. */
final class ConfigError extends \RuntimeException
{
}
