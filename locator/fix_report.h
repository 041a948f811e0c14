#pragma once
// The fix acceptance rule and the texts of the location report.
#include "locator/launch_settings.h"
#include "locator/position_sample.h"

// Not acceptable: no position yet (exactly 0, 0), an impossible position (not finite, or
// outside +-90 / +-180 degrees), or verifyGpsData on and the fix not marked valid.
bool IsAcceptableFix(const PositionSample& sample, bool verifyGpsData);

// One wait step of the lamp: which picture to set for this waitCounter, and the counter's
// next value. Red at 0, green at 2, unchanged at 1 and 3.
enum class LampPicture { Unchanged, Red, Green };
LampPicture NextWaitStep(int& waitCounter);

// The magnitude of `degrees` as d°m's.ss" in one static area, valid until the next call.
// The seconds are rounded only by the formatting (59.999999 gives 59°59'60.00"). A value
// that is not finite or beyond 180 degrees gives the empty text.
const wchar_t* FormatDms(double degrees);

// The texts of the report; the composed text fits its area and is zero-terminated. A
// coordinate of exactly zero takes the letter "N" or "E". Meant for acceptable samples;
// for others every piece stays bounded (a number that does not fit is left out).
void ComposeCoordinatesText(const PositionSample& sample, wchar_t (&text)[100]);
void ComposeMapLink(const PositionSample& sample, const LaunchSettings& settings,
                    wchar_t (&link)[256]);
