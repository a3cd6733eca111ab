#include "digitizer/tablefit.h"

#include <cfloat>
#include <cmath>
#include <initializer_list>

namespace digitizer {

namespace {
// Below this, 1 - r^2 of the tablet positions (or the fold measure of the fitted matrix) counts
// as a line: single-precision input cannot tell such a set from one on a line.
constexpr double kLineTolerance = 1e-6;

// A value that single-precision map coordinates can hold.
bool inRange(double v) { return std::isfinite(v) && std::fabs(v) <= FLT_MAX; }
}  // namespace

int TableFit(TableTransform& t, const float* mapX, const float* mapY, const float* tabX, const float* tabY, int n) {
  if (n < 1) return kFitTabletOnLine;
  double sx = 0, sy = 0, sX = 0, sY = 0;
  for (int i = 0; i < n; ++i) {
    sx += tabX[i];
    sy += tabY[i];
    sX += mapX[i];
    sY += mapY[i];
  }
  const double xb = sx / n, yb = sy / n, Xb = sX / n, Yb = sY / n;
  double Suu = 0, Svv = 0, Suv = 0, SuP = 0, SvP = 0, SuQ = 0, SvQ = 0;
  for (int i = 0; i < n; ++i) {
    const double u = tabX[i] - xb, v = tabY[i] - yb, P = mapX[i] - Xb, Q = mapY[i] - Yb;
    Suu += u * u;
    Svv += v * v;
    Suv += u * v;
    SuP += u * P;
    SvP += v * P;
    SuQ += u * Q;
    SvQ += v * Q;
  }
  // 1 - Suv^2 / (Suu Svv) is 1 minus the squared correlation of the tablet x and y: 0 on a line,
  // whatever the scale of the counts.
  const double SuuSvv = Suu * Svv;
  if (!(SuuSvv > 0) || 1 - Suv * Suv / SuuSvv < kLineTolerance) return kFitTabletOnLine;
  const double G = SuuSvv - Suv * Suv;
  TableTransform r;
  r.A = (SuP * Svv - SvP * Suv) / G;
  r.B = (SvP * Suu - SuP * Suv) / G;
  r.D = (SuQ * Svv - SvQ * Suv) / G;
  r.E = (SvQ * Suu - SuQ * Suv) / G;
  r.X0 = xb;
  r.Y0 = yb;
  r.MapX0 = Xb;
  r.MapY0 = Yb;
  // |det| / (sum of squares) is 1/2 for a turn and scale and 0 when the plane is folded onto a
  // line or a point.
  const double norm = r.A * r.A + r.B * r.B + r.D * r.D + r.E * r.E;
  if (!(norm > 0) || std::fabs(r.A * r.E - r.B * r.D) / norm < kLineTolerance) return kFitMapOnLine;
  for (double v : {r.A, r.B, r.C(), r.D, r.E, r.F()})
    if (!inRange(v)) return kFitNotFinite;
  r.Fitted = true;
  t = r;
  return kFitOk;
}

void TabletToMap(float x, float y, double& X, double& Y) {
  const TableTransform& t = gTableTransform;
  const double u = double(x) - t.X0, v = double(y) - t.Y0;
  X = t.MapX0 + (t.A * u + t.B * v);
  Y = t.MapY0 + (t.D * u + t.E * v);
}

bool TableFitted() { return gTableTransform.Fitted; }

void ForgetTableFit() { gTableTransform = {}; }

double SetupResidual(float mapX, float mapY, float x, float y) {
  double X = 0, Y = 0;
  TabletToMap(x, y, X, Y);
  return std::hypot(double(mapX) - X, double(mapY) - Y);
}

double SetupDifference(const float* mapX, const float* mapY, const float* tabX, const float* tabY, int n,
                       double* residuals) {
  double worst = 0;
  for (int i = 0; i < n; ++i) {
    residuals[i] = n == 3 ? 0.0 : SetupResidual(mapX[i], mapY[i], tabX[i], tabY[i]);
    if (residuals[i] > worst) worst = residuals[i];
  }
  return worst;
}

}  // namespace digitizer
