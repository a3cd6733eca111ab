// The shown rectangle of a drawing (ViewWindow), its fit to the window's shape and the history
// of earlier views. Shared by the plot viewer and the editor; each keeps its own instances.
// Pure arithmetic: the callers beep and redraw.
#pragma once
#include <array>

namespace common {

// The shown rectangle in the drawing's units, in the order the user units are set.
struct ViewWindow {
  float ViewXMin = 0, ViewYMin = 0, ViewXMax = 1, ViewYMax = 1;
  float width() const { return ViewXMax - ViewXMin; }
  float height() const { return ViewYMax - ViewYMin; }
  friend bool operator==(const ViewWindow&, const ViewWindow&) = default;
};

// The aspect ratio (width / height) of a drawing area of w by h pixels. A zero-size or
// minimised area (w or h of 0 or less) gives 0: there is no shape to fit to.
float AspectRatio(int w, int h);

// Fits the view to a window of aspect ratio arat, widened by the margin f on the axis that is
// not stretched to the window, about the view's centre. A view given with a minimum above its
// maximum (a mirrored section's limits) is fitted as its ordered box. A ratio of 0 or less or
// not finite (no usable window) keeps the view's own shape; a view of no height is fitted by
// its width, and a single point becomes one unit around it, so the result is always a finite,
// non-empty rectangle when the input is finite.
void HomeFit(ViewWindow& v, float arat, float f);

// The last 100 views; 1-based, entry `count` is the view shown.
struct ViewHistory {
  static constexpr int kSize = 100;
  std::array<float, kSize + 1> XSAV1{}, XSAV2{}, YSAV1{}, YSAV2{};
  int count = 0;
};

// Starts the history afresh with the view as entry 1 (after a fit).
void ResetHistory(ViewHistory& h, const ViewWindow& v);
// Appends the view; beyond 100 the oldest entry is dropped.
void PushView(ViewHistory& h, const ViewWindow& v);
// Going back: false (nothing changed) when count is 1 or less; else steps back one view, so
// that the following redraw's push puts it back as the last entry.
bool ZoomPrevious(ViewHistory& h, ViewWindow& v);

}  // namespace common
