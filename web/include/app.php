<?php

// One request of the map page: the link's query in, a complete response out. Kept apart
// from the server's globals so that tests call it as the server does.
declare(strict_types=1);

namespace Gondrel\Map;

function respond(string $query, string $ifNoneMatch, SiteConfig $config): Response
{
    $q = parse_query($query);
    if ($q === null) {
        return bad_link_response(bad_link_page(), content_security_policy([], []));
    }
    [$body, $styles, $images] = $q->lite ? lite_page($q, $config) : full_page($q, $config);
    $policy = content_security_policy($styles, array_merge(tile_origins($config), $images));
    return page_response($body, $policy, $ifNoneMatch);
}

/** The answer when the site itself is at fault (a broken tile configuration, a bug). */
function site_fault_response(): Response
{
    $body = page_head('Map page not available')
        . "</head>\n<body>\n<h1>Map page not available</h1>\n"
        . "<p>The map page is not set up correctly. Its administrator finds the reason in the server's error log.</p>\n"
        . "</body>\n</html>\n";
    return new Response(500, common_headers(content_security_policy([], [])) + ['Cache-Control' => 'no-store'], $body);
}

/** Serves the current request; nothing but the response reaches the client. */
function serve(): void
{
    // A warning would otherwise be printed into the page on hosts that display errors.
    set_error_handler(static function (int $severity, string $message, string $file, int $line): bool {
        throw new \ErrorException($message, 0, $severity, $file, $line);
    });
    try {
        $config = site_config();
        $response = respond(
            (string) ($_SERVER['QUERY_STRING'] ?? ''),
            (string) ($_SERVER['HTTP_IF_NONE_MATCH'] ?? ''),
            $config
        );
    } catch (\Throwable $fault) {
        error_log('gondrel map page: ' . $fault->getMessage());
        $response = site_fault_response();
    }
    send($response);
}
