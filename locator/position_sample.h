#pragma once
// One position as a worker hands it to the fix wait: signed decimal degrees (north and
// east positive) and whether the source marks the fix valid.
struct PositionSample {
    double latitude = 0.0;
    double longitude = 0.0;
    bool fixValid = false;
};
