// The tolerances and scales of the bench offset, each with its reason. Lengths are map units
// unless said otherwise.
#pragma once

namespace pitdesign {

// Digitized points nearer each other than this count as one before a contour is offset: a
// share of the contour's extent (far below anything a planner means to draw there), and never
// more than what a digitizer resolves, so that no drawn detail is ever merged away.
constexpr double kNearShare = 2e-5;
constexpr double kDigitizerResolution = 0.01;

}  // namespace pitdesign
