// The tablet-to-map transform: an affine map from tablet counts to map coordinates, fitted by
// least squares to setup points whose map coordinates were typed and whose tablet positions
// were digitized. The fit and its use are in double precision and centred on the mean of the
// setup points: map coordinates of millions of units (UTM northings) keep their centimetres,
// which single precision (steps of 0.5 at 6.7 million) cannot hold. The set-up files keep their
// single-precision values.
#pragma once

namespace digitizer {

// X = MapX0 + A (x - X0) + B (y - Y0), Y = MapY0 + D (x - X0) + E (y - Y0): x, y in tablet
// counts, X0, Y0 the mean tablet position and MapX0, MapY0 the mean map point of the setup
// points. Fitted is true only while the transform belongs to the map being edited: it is set by
// a completed fit and cleared when a new map's session starts.
struct TableTransform {
  double A = 0, B = 0, D = 0, E = 0;
  double X0 = 0, Y0 = 0;
  double MapX0 = 0, MapY0 = 0;
  bool Fitted = false;
  // The constant terms of X = A x + B y + C and Y = D x + E y + F.
  double C() const { return MapX0 - A * X0 - B * Y0; }
  double F() const { return MapY0 - D * X0 - E * Y0; }
};
inline TableTransform gTableTransform;

enum TableFitStatus : int {
  kFitOk = 0,
  kFitTabletOnLine = 1,  // the tablet positions lie on one line or coincide
  kFitMapOnLine = 2,     // the fit would fold the tablet onto a line (map points on a line)
  kFitNotFinite = 3,     // a coefficient is beyond the range of single-precision map values
};

// Least-squares fit of the n pairs (map X, map Y) <- (tablet x, tablet y). On kFitOk the
// transform is set (and marked fitted); on any other status it is left as it was.
int TableFit(TableTransform& t, const float* mapX, const float* mapY, const float* tabX, const float* tabY, int n);

// The map point of a tablet point through gTableTransform.
void TabletToMap(float x, float y, double& X, double& Y);
// True when gTableTransform holds a fit made for the map being edited.
bool TableFitted();
// The map being edited changes: the transform of the previous map no longer applies.
void ForgetTableFit();

// The distance in map units between a setup point's map coordinates and its transformed tablet
// position.
double SetupResidual(float mapX, float mapY, float x, float y);

// The residual of each of the n setup points (all 0 when n = 3, where the fit is exact) and
// their maximum, the setup difference.
double SetupDifference(const float* mapX, const float* mapY, const float* tabX, const float* tabY, int n,
                       double* residuals);

// A setup difference above this many map units suggests a bad set-up.
constexpr double kSetupDifferenceLimit = 1.0;

}  // namespace digitizer
