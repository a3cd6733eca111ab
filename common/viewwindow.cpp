/*
 * HomeFit widens a view to a window's aspect ratio with a margin. ViewHistory is a 1-based stack
 * of views, with entry count the one shown; PushView appends to it and ZoomPrevious steps back
 * through it.
 */
#include "common/viewwindow.h"

#include <cmath>
#include <utility>

namespace common {

float AspectRatio(int w, int h) {
  if (w <= 0 || h <= 0) return 0.0f;
  return float(w) / float(h);
}

void HomeFit(ViewWindow& v, float arat, float f) {
  if (v.ViewXMin > v.ViewXMax) std::swap(v.ViewXMin, v.ViewXMax);
  if (v.ViewYMin > v.ViewYMax) std::swap(v.ViewYMin, v.ViewYMax);
  float W = v.width();
  float H = v.height();
  // A point (or nothing at all) has no size to fit: show one unit around it.
  if (!(W > 0) && !(H > 0)) {
    float cx = 0.5f * (v.ViewXMin + v.ViewXMax);
    float cy = 0.5f * (v.ViewYMin + v.ViewYMax);
    v = {cx - 0.5f, cy - 0.5f, cx + 0.5f, cy + 0.5f};
    W = H = 1.0f;
  }
  // Without a usable window shape keep the view's own shape.
  if (!(arat > 0) || !std::isfinite(arat)) arat = (W > 0 && H > 0) ? W / H : 1.0f;
  float xmin, xmax, ymin, ymax;
  // Here the view is wider than the window, or has no height. The margin goes on X, and Y is set
  // from the new width. For example, a view of 0..10 by 0..2 with arat 1 and f 0.1 gives x of
  // -1..11, a half of 6 about centre 1, so y is -5..7.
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
    // Entries 2..kSize move down by one and entry 1 is dropped. Index kSize+1 is never used.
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
  // The second decrement uncounts the restored view so that the caller's next PushView stores it
  // again. For example, a count of 3 restores entry 2 and leaves count at 1.
  h.count -= 1;
  return true;
}

}  // namespace common
