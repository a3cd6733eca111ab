// The tolerances and scales of the bench offset, each with its reason. Lengths are map units
// unless said otherwise; "integer units" are those of the raw line on Clipper's integer points
// (offsetgrid.h), whose extent is scaled to about BenchParameters::intRange.
#pragma once
#include <cmath>

namespace pitdesign {

// Digitized points nearer each other than this count as one before a contour is offset: a
// share of the contour's extent (far below anything a planner means to draw there), and never
// more than what a digitizer resolves, so that no drawn detail is ever merged away.
constexpr double kNearShare = 2e-5;
constexpr double kDigitizerResolution = 0.01;
// A segment shorter than this that turns back on the one before it is a back-step of the
// digitizer, not drawn: densify takes its vertex out (thinning takes it out within its 0.25
// band). Segments this short have no direction the bench can follow: the azimuth takes any whose
// northing changes by 0.001 or less as due east or west, which turns one of 0.05 by up to a
// degree, one of 0.002 by up to 30, so that a turn back can read as a turn on. Taking it out moves
// the line by less than this, a fifth of the thinning's band.
constexpr double kBackStep = 0.05;

namespace offset {

// Between its vertices a bench line lies within this of the points thinning took out of it
// (ThinPolyline, vertexgeometry.h).
constexpr double kThinBand = 0.25;
// One step of the map's 4-byte reals at the coordinate v (v >= 0): what rounding onto them moves
// a point by, at most, there.
inline double realStep(float v) { return double(std::nextafter(v, HUGE_VALF) - v); }

}  // namespace offset

// The tolerances and scales of the bench offset, as BenchParts takes them (benchparts.h); each
// default with its reason.
struct BenchParameters {
  // Integer coordinates stay within 2^29 of the centre: inside Clipper's fast range (2^30), with
  // room to spare for the points where segments cross.
  double intRange = 536870912.0;
  // Parts thinner than this share of the raw line's extent are rounding, not bench.
  double sliverShare = 1.0 / 1048576.0;
  // How far (integer units) a boundary point may lie off the raw segment it runs along: Clipper
  // rounds its crossing points to the nearest integer.
  double onSegment = 2.0;
  // A crossing is taken for a joined corner's mitre point within this many sliver widths of it
  // (2^-16 of the raw line's extent): the mitre point is worked in single precision, some 16
  // sliver widths being about 256 steps of the reals across the line, and the crossing by Clipper
  // on integers; far below any detail of the line.
  double mitreNear = 16;
  // Mitre points farther from the raw line's centre than this many integer ranges (scaled back to
  // map units) are never a crossing of two raw segments, which lies within the line's box (one
  // range either way): they are left out, and the cells of those kept stay small numbers.
  double mitreReach = 4;
  // A crossing of arc chords is moved onto the arcs' circles only by less than this share of the
  // larger radius: the chords cut at most 0.5 % of the radius inside their circle (corner arcs;
  // 0.12 % the round ends of an open line), so a circle crossing farther off is another one.
  double circleStep = 0.1;
  // Arc chords whose crossing lies farther than this share of the larger radius from where their
  // circles meet (or whose circles miss) meet at a shallow angle, where the two stretches pass
  // within the chords' cut (0.5 %) of each other and the chords, not the circles, decide the line.
  // Two chords each up to the cut inside their circles cross up to the cut over the sine of half
  // their angle from the circles' crossing: four times the cut is a meeting at some 29 degrees.
  double shallowMeet = 0.02;
  // The round end of the buffer about an open contour's end: half a circle in this many chords,
  // each within 0.12 % of the radius.
  int capSteps = 32;
  // A part of an open contour's bench lies inside an end's true circle (uncovered between two of
  // its chords) when it is inside by more than this share of the radius: the reals' rounding of
  // points on the circle is far below it, the chords' 0.12 % far above.
  double insideEnd = 1e-6;
  // A concave corner's mitre point stands for it up to a right angle, less this much of the
  // cosine for the rounding of the direction angles of a turn of just that.
  double rightAngleSlack = 1e-6;
  // A concave vertex of the source goes before its raw offset is built where that moves the
  // offset by at most this share of the run: far below the corner arcs' chords, which lie up to
  // 0.5 % of it inside their circles; for a run of 15 it is 0.03, an eighth of the thinning's band.
  double shallowShare = 0.002;
  // The check of a bench before it is written (benchcheck.h): a vertex lies within this share of
  // the run of the distance it was offset by, and within this many steps of the map's reals at its
  // coordinates. The share is twice what the corner arcs' chords (0.5 %) and the shallow vertices
  // gone (0.2 %) move it by; the steps are rounding onto the reals (half a step each way), rounding
  // apart (one step) and parts stepped apart (one more).
  double checkShare = 0.01;
  double checkSteps = 3;
  // The plain path's buffer (Clipper's own, benchparts.h) rounds a corner in chords that cut at
  // most this share of its radius inside its circle (the run, then the opening's few steps): a
  // tenth of the check's share.
  double plainArcShare = 0.001;
  // The plain path's region is opened by this many steps of the map's reals at its coordinates
  // (shrunk by them and grown back): a tail narrower than that would be laid onto one line by
  // rounding. Less than the check's checkSteps, which the opening moves no point by.
  double plainOpenSteps = 1;
  // The chord speed-up's runs are at most this many steps long: long enough that the union sees
  // few points on a smooth line, short enough that a run's box stays near its points.
  int chordRun = 64;
};

}  // namespace pitdesign
