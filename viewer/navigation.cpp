/*
 * Arithmetic of the plot window's view, working only on its arguments. It sets the home extents
 * from the display-list extents and moves or scales the shown rectangle by fractions of its span.
 * It turns a dragged rectangle into a view of the old view's shape and formats the measuring
 * line's texts. The azimuth feeds the running measure both as the plan azimuth and, converted, as
 * the section dip.
 */
#include "viewer/navigation.h"

#include <cmath>

#include "common/clip.h"
#include "runtime/fmt.h"

namespace viewer {

float HomeMargin(bool noElev) { return noElev ? 0.02f : 0.00125f; }

void SetHomeExtents(HomeExtents& h, float PXMIN, float PXMAX, float PYMIN, float PYMAX, float f) {
  h.PLTADJFACTOR = f;
  // Each side moves out by f of the span: PXMIN 0, PXMAX 100 and f 0.02 give XLO -2 and XHI 102;
  // an empty span gives no margin.
  h.XLO = PXMIN - f * (PXMAX - PXMIN);
  h.XHI = PXMAX + f * (PXMAX - PXMIN);
  h.YLO = PYMIN - f * (PYMAX - PYMIN);
  h.YHI = PYMAX + f * (PYMAX - PYMIN);
}

bool IsHomeView(const ViewWindow& v, const HomeExtents& h) {
  // Exact float comparison, so only a view copied from these values matches; after a pan or zoom
  // changes both pairs it is no longer the home view.
  return (v.ViewXMin == h.XLO && v.ViewXMax == h.XHI) || (v.ViewYMin == h.YLO && v.ViewYMax == h.YHI);
}

void PanView(ViewWindow& v, PanDir dir, float f) {
  float W = v.width();
  float H = v.height();
  switch (dir) {
    case PanDir::Up:
      // The far edge is set from the new near edge plus the old size, so panning never changes the
      // view's size.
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

float ZoomMinSize(bool polygonsShown) { return polygonsShown ? 5.0f : 0.5f; }

void ZOOMRECT(float ViewXMin, float ViewYMin, float ViewXMax, float ViewYMax, float& X0, float& Y0,
              float& X1, float& Y1, float minSize, bool& widened) {
  common::OrderPair(X0, X1);
  common::OrderPair(Y0, Y1);
  const float m = minSize;
  widened = false;
  // A 0.2-wide drag centred on 3 with minSize 0.5 becomes 2.75 to 3.25.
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
  // A flat old view gives an infinite or NaN ratio here, which the check below skips.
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
      // The rectangle only grows, so all of the dragged area stays in view: with arat 2, w 10 and
      // h 2 the height becomes 5 about the centre; otherwise the width becomes h times arat.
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
  // Angle from the Y axis in degrees, 57.29578 per radian; with |DY| at most 0.001 the vector
  // counts as lying on the X axis.
  float a = std::fabs(DY) > 0.001f ? float(std::atan(std::fabs(DX / DY)) * 57.29578f) : 90.0f;
  // Quadrants: DX 1, DY -1 gives 135; DX 0, DY -1 gives 180; DX -1, DY 0 gives 270.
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

namespace {
const char* const kPlanMeasure = "('DX:',F9.1,' DY:',F9.1,' Dist: ',F9.1,' Azm: ',F5.1)";
const char* const kSectionMeasure = "('DX:',F9.1,' DZ:',F9.1,' Dist: ',F9.1,' Dip: ',F5.1)";
}  // namespace

std::string RunningMeasure(float dx, float dy, bool planPlot) {
  float dist = std::sqrt(dx * dx + dy * dy);
  float azi = AZIMUTH(dx, dy);
  if (planPlot) return rt::format(kPlanMeasure, {dx, dy, dist, azi});
  // Dip is positive upward on either side: azimuth 45 or 315 gives 45, azimuth 135 or 225 gives
  // -45.
  float dip = azi <= 180.0f ? 90.0f - azi : azi - 270.0f;
  return rt::format(kSectionMeasure, {dx, dy, dist, dip});
}

std::string WidestMeasure() {
  // Every field full of digits; the final measure is the running one without its angle.
  const float n = 8888888.0f, angle = 888.8f;
  return rt::format(kPlanMeasure, {n, n, n, angle}) + "\n" + rt::format(kSectionMeasure, {n, n, n, angle});
}

std::string FinalMeasure(float dx, float dy, bool planPlot, bool noElev, double cornX, double cornY,
                         bool& ok) {
  ok = true;
  if (noElev) {
    if (!(cornX > 0 && cornY > 0)) {
      ok = false;
      return {};
    }
    // The plot distances are scaled by the first geometry point over 6.5 and 5.5, and the Dist
    // field is written as 0.
    float gx = float(dx * cornX / 6.5);
    float gy = float(dy * cornY / 5.5);
    return rt::format("('DX:',F9.1,' DY:',F9.1,' Dist: ',F9.1)", {gx, gy, 0.0f});
  }
  float dist = std::sqrt(dx * dx + dy * dy);
  if (planPlot) return rt::format("('DX:',F9.1,' DY:',F9.1,' Dist: ',F9.1)", {dx, dy, dist});
  return rt::format("('DX:',F9.1,' DZ:',F9.1,' Dist: ',F9.1)", {dx, dy, dist});
}

}  // namespace viewer
