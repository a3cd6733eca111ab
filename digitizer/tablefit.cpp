#include "digitizer/tablefit.h"

#include <cmath>

namespace digitizer {

namespace {
// Below this, 1 - r^2 of the tablet positions (or the fold measure of the fitted matrix) counts
// as a line: single-precision input cannot tell such a set from one on a line.
constexpr double kLineTolerance = 1e-6;
}  // namespace

int TableFit(float& A, float& B, float& C, float& D, float& E, float& F, const float* mapX, const float* mapY,
             const float* tabX, const float* tabY, int n) {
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
  const double a = (SuP * Svv - SvP * Suv) / G;
  const double b = (SvP * Suu - SuP * Suv) / G;
  const double d = (SuQ * Svv - SvQ * Suv) / G;
  const double e = (SvQ * Suu - SuQ * Suv) / G;
  // |det| / (sum of squares) is 1/2 for a turn and scale and 0 when the plane is folded onto a
  // line or a point.
  const double norm = a * a + b * b + d * d + e * e;
  if (!(norm > 0) || std::fabs(a * e - b * d) / norm < kLineTolerance) return kFitMapOnLine;
  const float r[6] = {float(a), float(b), float(Xb - a * xb - b * yb), float(d), float(e), float(Yb - d * xb - e * yb)};
  for (float v : r)
    if (!std::isfinite(v)) return kFitNotFinite;
  A = r[0];
  B = r[1];
  C = r[2];
  D = r[3];
  E = r[4];
  F = r[5];
  return kFitOk;
}

void TabletToMap(float x, float y, float& X, float& Y) {
  const TableTransform& t = gTableTransform;
  X = t.A * x + t.C + t.B * y;
  Y = t.D * x + t.F + t.E * y;
}

float SetupResidual(float mapX, float mapY, float x, float y) {
  float X = 0, Y = 0;
  TabletToMap(x, y, X, Y);
  const float dx = mapX - X, dy = mapY - Y;
  return std::sqrt(dx * dx + dy * dy);
}

float SetupDifference(const float* mapX, const float* mapY, const float* tabX, const float* tabY, int n,
                      float* residuals) {
  float worst = 0;
  for (int i = 0; i < n; ++i) {
    residuals[i] = n == 3 ? 0.0f : SetupResidual(mapX[i], mapY[i], tabX[i], tabY[i]);
    if (residuals[i] > worst) worst = residuals[i];
  }
  return worst;
}

}  // namespace digitizer
