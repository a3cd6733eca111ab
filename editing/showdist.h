// Measuring along a construction line, and the azimuth of a segment.
#pragma once

namespace editing {

// The length of the construction line so far.
inline float gShowDistTotal = 0;

// Azimuth of the direction (dx, dy) in degrees clockwise from +Y: due east 90, south 180,
// west 270, north 360; 0 for no direction. |dy| up to 0.001 counts as east or west.
float SegAzimuth(float dx, float dy);

// The command SHOWDIST: clicks add points to a construction line and the status bar shows its
// total length, the last segment's length and its azimuth (with the project rotation); a right
// click (CANCEL) clears it. Nothing is stored.
void SHOWDIST();

}  // namespace editing
