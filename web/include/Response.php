<?php

declare(strict_types=1);

namespace Gondrel\Map;

/** A response: status, headers and body (empty for 304). */
final class Response
{
    /** @param array<string, string> $headers */
    public function __construct(
        public readonly int $status,
        public readonly array $headers,
        public readonly string $body,
    ) {
    }
}
