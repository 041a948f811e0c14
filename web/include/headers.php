<?php

// The response headers of every answer: what the browser may load and run, no sniffing,
// no referrer (the link itself is a position), and caching. A page depends on its link
// alone, so answers are cacheable by browsers and shared caches and carry an ETag.
declare(strict_types=1);

namespace Gondrel\Map;

const CACHE_SECONDS = 86400;

/**
 * The Content-Security-Policy of a page: scripts only from this host (never inline),
 * styles from this host and the inline style blocks whose texts are given (by hash), images
 * from this host and the given sources (the tile origins and what the page's script needs),
 * nothing else.
 *
 * @param list<string> $inlineStyles
 * @param list<string> $imageSources
 */
function content_security_policy(array $inlineStyles, array $imageSources): string
{
    $styles = ["'self'"];
    foreach ($inlineStyles as $style) {
        $styles[] = "'sha256-" . base64_encode(hash('sha256', $style, true)) . "'";
    }
    return implode('; ', [
        "default-src 'none'",
        "script-src 'self'",
        'style-src ' . implode(' ', $styles),
        'img-src ' . implode(' ', array_merge(["'self'"], $imageSources)),
        "base-uri 'none'",
        "form-action 'none'",
        "frame-ancestors 'none'",
    ]);
}

/** @return array<string, string> */
function common_headers(string $policy): array
{
    return [
        'Content-Type' => 'text/html; charset=utf-8',
        'Content-Security-Policy' => $policy,
        'X-Content-Type-Options' => 'nosniff',
        'Referrer-Policy' => 'no-referrer',
    ];
}

/** A page of a valid link; 304 without a body when the browser has this very page. */
function page_response(string $body, string $policy, string $ifNoneMatch): Response
{
    $etag = '"' . substr(hash('sha256', $body), 0, 32) . '"';
    $headers = common_headers($policy) + [
        'Cache-Control' => 'public, max-age=' . CACHE_SECONDS,
        'ETag' => $etag,
    ];
    $known = array_map('trim', explode(',', $ifNoneMatch));
    if (in_array($etag, $known, true) || in_array('W/' . $etag, $known, true)) {
        return new Response(304, $headers, '');
    }
    return new Response(200, $headers, $body);
}

/** The answer to a link without a valid position; not cached, so a fixed page shows at once. */
function bad_link_response(string $body, string $policy): Response
{
    return new Response(400, common_headers($policy) + ['Cache-Control' => 'no-store'], $body);
}

function send(Response $response): void
{
    http_response_code($response->status);
    foreach ($response->headers as $name => $value) {
        header("$name: $value");
    }
    echo $response->body;
}
