// The tablet-to-map transform: an affine map from tablet counts to map coordinates, fitted by
// least squares to setup points whose map coordinates were typed and whose tablet positions
// were digitized. Single precision throughout, as the stored set-up files hold it.
#pragma once

namespace digitizer {

// X = A x + B y + C, Y = D x + E y + F; all zero until a fit completes.
struct TableTransform {
  float A = 0, B = 0, C = 0, D = 0, E = 0, F = 0;
};
inline TableTransform gTableTransform;

enum TableFitStatus : int {
  kFitOk = 0,
  kFitTabletOnLine = 1,  // the tablet positions lie on one line or coincide
  kFitMapOnLine = 2,     // the fit would fold the tablet onto a line (map points on a line)
  kFitNotFinite = 3,     // a coefficient does not fit in single precision
};

// Least-squares fit of the n pairs (map X, map Y) <- (tablet x, tablet y). On kFitOk the six
// coefficients are set; on any other status they are left as they were.
int TableFit(float& A, float& B, float& C, float& D, float& E, float& F, const float* mapX, const float* mapY,
             const float* tabX, const float* tabY, int n);

// The map point of a tablet point through gTableTransform, evaluated as A x + C + B y and
// D x + F + E y in single precision.
void TabletToMap(float x, float y, float& X, float& Y);

// The distance in map units between a setup point's map coordinates and its transformed tablet
// position.
float SetupResidual(float mapX, float mapY, float x, float y);

// The residual of each of the n setup points (all 0 when n = 3, where the fit is exact) and
// their maximum, the setup difference.
float SetupDifference(const float* mapX, const float* mapY, const float* tabX, const float* tabY, int n,
                      float* residuals);

// A setup difference above this many map units suggests a bad set-up.
constexpr float kSetupDifferenceLimit = 1.0f;

}  // namespace digitizer
