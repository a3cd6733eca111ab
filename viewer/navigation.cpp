#include "viewer/navigation.h"

#include <cmath>

#include "common/clip.h"
#include "runtime/fmt.h"

namespace viewer {

float HomeMargin(bool noElev) { return noElev ? 0.02f : 0.00125f; }

void SetHomeExtents(HomeExtents& h, float PXMIN, float PXMAX, float PYMIN, float PYMAX, float f) {
  h.PLTADJFACTOR = f;
  h.XLO = PXMIN - f * (PXMAX - PXMIN);
  h.XHI = PXMAX + f * (PXMAX - PXMIN);
  h.YLO = PYMIN - f * (PYMAX - PYMIN);
  h.YHI = PYMAX + f * (PYMAX - PYMIN);
}

bool IsHomeView(const ViewWindow& v, const HomeExtents& h) {
  return (v.ViewXMin == h.XLO && v.ViewXMax == h.XHI) || (v.ViewYMin == h.YLO && v.ViewYMax == h.YHI);
}

float AspectRatio(int w, int h) {
  if (w <= 0 || h <= 0) return 0.0f;
  return float(w) / float(h);
}

void HomeFit(ViewWindow& v, float arat, float f) {
  float W = v.width();
  float H = v.height();
  // A point (or nothing at all) has no size to fit: show one plot unit around it.
  if (!(W > 0) && !(H > 0)) {
    float cx = 0.5f * (v.ViewXMin + v.ViewXMax);
    float cy = 0.5f * (v.ViewYMin + v.ViewYMax);
    v = {cx - 0.5f, cy - 0.5f, cx + 0.5f, cy + 0.5f};
    W = H = 1.0f;
  }
  // Without a usable window shape keep the view's own shape.
  if (!(arat > 0) || !std::isfinite(arat)) arat = (W > 0 && H > 0) ? W / H : 1.0f;
  float xmin, xmax, ymin, ymax;
  if (!(H > 0) || W / H > arat) {
    xmin = v.ViewXMin - f * W;
    xmax = v.ViewXMax + f * W;
    float half = 0.5f * (xmax - xmin) / arat;
    float centre = 0.5f * (v.ViewYMax + v.ViewYMin);
    ymin = centre - half;
    ymax = centre + half;
  } else {
    ymin = v.ViewYMin - f * H;
    ymax = v.ViewYMax + f * H;
    float half = 0.5f * (ymax - ymin) * arat;
    float centre = 0.5f * (v.ViewXMax + v.ViewXMin);
    xmin = centre - half;
    xmax = centre + half;
  }
  v = {xmin, ymin, xmax, ymax};
}

void PanView(ViewWindow& v, PanDir dir, float f) {
  float W = v.width();
  float H = v.height();
  switch (dir) {
    case PanDir::Up:
      v.ViewYMin = v.ViewYMin + f * H;
      v.ViewYMax = v.ViewYMin + H;
      break;
    case PanDir::Down:
      v.ViewYMin = v.ViewYMin - f * H;
      v.ViewYMax = v.ViewYMin + H;
      break;
    case PanDir::Right:
      v.ViewXMin = v.ViewXMin + f * W;
      v.ViewXMax = v.ViewXMin + W;
      break;
    case PanDir::Left:
      v.ViewXMin = v.ViewXMin - f * W;
      v.ViewXMax = v.ViewXMin + W;
      break;
  }
}

void ZoomOut(ViewWindow& v, float f) {
  float W = v.width();
  float H = v.height();
  v.ViewXMin = v.ViewXMin - f * W;
  v.ViewXMax = v.ViewXMax + f * W;
  v.ViewYMin = v.ViewYMin - f * H;
  v.ViewYMax = v.ViewYMax + f * H;
}

bool ZoomIn(ViewWindow& v, float f) {
  float W = v.width();
  float H = v.height();
  if (W < 0.00125f || H < 0.001f) return false;
  v.ViewXMin = v.ViewXMin + f * W;
  v.ViewXMax = v.ViewXMax - f * W;
  v.ViewYMin = v.ViewYMin + f * H;
  v.ViewYMax = v.ViewYMax - f * H;
  return true;
}

namespace {
void store(ViewHistory& h, int k, const ViewWindow& v) {
  h.XSAV1[k] = v.ViewXMin;
  h.XSAV2[k] = v.ViewXMax;
  h.YSAV1[k] = v.ViewYMin;
  h.YSAV2[k] = v.ViewYMax;
}
}  // namespace

void ResetHistory(ViewHistory& h, const ViewWindow& v) {
  h.count = 1;
  store(h, 1, v);
}

void PushView(ViewHistory& h, const ViewWindow& v) {
  h.count += 1;
  if (h.count > ViewHistory::kSize) {
    for (int k = 1; k < ViewHistory::kSize; ++k) {
      h.XSAV1[k] = h.XSAV1[k + 1];
      h.XSAV2[k] = h.XSAV2[k + 1];
      h.YSAV1[k] = h.YSAV1[k + 1];
      h.YSAV2[k] = h.YSAV2[k + 1];
    }
    h.count = ViewHistory::kSize;
  }
  store(h, h.count, v);
}

bool ZoomPrevious(ViewHistory& h, ViewWindow& v) {
  if (h.count <= 1) return false;
  h.count -= 1;
  v.ViewXMin = h.XSAV1[h.count];
  v.ViewXMax = h.XSAV2[h.count];
  v.ViewYMin = h.YSAV1[h.count];
  v.ViewYMax = h.YSAV2[h.count];
  h.count -= 1;
  return true;
}

float ZoomMinSize(bool polygonsShown) { return polygonsShown ? 5.0f : 0.5f; }

void ZOOMRECT(float ViewXMin, float ViewYMin, float ViewXMax, float ViewYMax, float& X0, float& Y0,
              float& X1, float& Y1, float minSize, bool& widened) {
  common::OrderPair(X0, X1);
  common::OrderPair(Y0, Y1);
  const float m = minSize;
  widened = false;
  if (X1 - X0 < m) {
    X0 = 0.5f * (X0 + X1) - 0.5f * m;
    X1 = X0 + m;
    widened = true;
  }
  if (Y1 - Y0 < m) {
    Y0 = 0.5f * (Y0 + Y1) - 0.5f * m;
    Y1 = Y0 + m;
    widened = true;
  }
  float arat = (ViewXMax - ViewXMin) / (ViewYMax - ViewYMin);
  float w = X1 - X0;
  float h = Y1 - Y0;
  // Result defaults to the old view; a rectangle of positive size replaces it.
  float rx0 = ViewXMin, ry0 = ViewYMin, rx1 = ViewXMax, ry1 = ViewYMax;
  if (w > 0 && h > 0) {
    rx0 = X0, ry0 = Y0, rx1 = X1, ry1 = Y1;
    // An old view of no usable shape leaves the rectangle as drawn.
    if (arat > 0 && std::isfinite(arat)) {
      float r = w / h;
      if (arat < r) {
        float cy = 0.5f * (Y0 + Y1);
        float nh = w / arat;
        ry0 = cy - 0.5f * nh;
        ry1 = cy + 0.5f * nh;
      } else {
        float cx = 0.5f * (X0 + X1);
        float nw = h * arat;
        rx0 = cx - 0.5f * nw;
        rx1 = cx + 0.5f * nw;
      }
    }
  }
  X0 = rx0, Y0 = ry0, X1 = rx1, Y1 = ry1;
}

void AZIMUTH(float DX, float DY, float& AZI) {
  if (DX == 0 && DY == 0) {
    AZI = 0;
    return;
  }
  float a = std::fabs(DY) > 0.001f ? float(std::atan(std::fabs(DX / DY)) * 57.29578f) : 90.0f;
  if (DX > 0)
    AZI = DY < 0 ? 180.0f - a : a;
  else
    AZI = DY > 0 ? 360.0f - a : a + 180.0f;
}

float AZIMUTH(float DX, float DY) {
  float a = 0;
  AZIMUTH(DX, DY, a);
  return a;
}

std::string RunningMeasure(float dx, float dy, bool planPlot) {
  float dist = std::sqrt(dx * dx + dy * dy);
  float azi = AZIMUTH(dx, dy);
  if (planPlot) return rt::format("('DX:',F9.1,' DY:',F9.1,' Dist: ',F9.1,' Azm: ',F5.1)", {dx, dy, dist, azi});
  float dip = azi <= 180.0f ? 90.0f - azi : azi - 270.0f;
  return rt::format("('DX:',F9.1,' DZ:',F9.1,' Dist: ',F9.1,' Dip: ',F5.1)", {dx, dy, dist, dip});
}

std::string FinalMeasure(float dx, float dy, bool planPlot, bool noElev, double cornX, double cornY,
                         bool& ok) {
  ok = true;
  if (noElev) {
    if (!(cornX > 0 && cornY > 0)) {
      ok = false;
      return {};
    }
    float gx = float(dx * cornX / 6.5);
    float gy = float(dy * cornY / 5.5);
    return rt::format("('DX:',F9.1,' DY:',F9.1,' Dist: ',F9.1)", {gx, gy, 0.0f});
  }
  float dist = std::sqrt(dx * dx + dy * dy);
  if (planPlot) return rt::format("('DX:',F9.1,' DY:',F9.1,' Dist: ',F9.1)", {dx, dy, dist});
  return rt::format("('DX:',F9.1,' DZ:',F9.1,' Dist: ',F9.1)", {dx, dy, dist});
}

}  // namespace viewer
