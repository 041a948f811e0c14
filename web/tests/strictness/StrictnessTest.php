<?php

declare(strict_types=1);

namespace Gondrel\Map\Tests;

use PHPUnit\Framework\TestCase;

/**
 * Tests that a lax configuration would pass: each must fail the run under web/phpunit.xml.
 * Run one at a time (--filter); they are not part of the map page's suite.
 */
final class StrictnessTest extends TestCase
{
    public function testWithoutAssertion(): void
    {
    }

    public function testPrintingOutput(): void
    {
        $this->assertTrue(true);
        echo 'printed';
    }

    public function testCallingDeprecatedCode(): void
    {
        $this->assertTrue(true);
        trigger_error('an old way', E_USER_DEPRECATED);
    }

    public function testUsingAnAssertionOnItsWayOut(): void
    {
        $this->assertObjectHasAttribute('value', (object) ['value' => 1]);
    }
}
