// The event loop of one editing session: events become view changes, display actions or input
// tokens for the current command; between events the map is drawn step by step, and once it is
// drawn the loop polls the tablet or waits for the next event.
#pragma once
#include <array>

#include "common/viewwindow.h"

namespace editor {

// Zoom steps by ZoomFact 1 (small), 2 (medium), 3 (large).
inline constexpr std::array<float, 3> ZoomInStep{0.051282f, 0.33f, 0.4f};
inline constexpr std::array<float, 3> ZoomOutStep{0.05f, 1.0f, 2.0f};
// The step of a ZoomFact; a value outside 1..3 takes the nearest step.
float ZoomInFactor(int ZoomFact);
float ZoomOutFactor(int ZoomFact);

// Fits the view to a drawing area of W by H pixels shown with the width-to-height factor
// aspectFactor, widened by the margin on the axis that is not stretched to the area. A zero or
// minimised area, a factor of 0 or not finite, and a view of no span keep the view's shape (a
// point becomes a small box); limits given from maximum to minimum fit as their ordered box.
void FitView(common::ViewWindow& v, int W, int H, float aspectFactor, float margin);

// Flips an on/off answer-set switch and the check mark of its menu item.
void MenuToggle(int& Flag, int Item);

// The box of a point that no map coordinate can hold: it is not taken.
void PointNotTaken(double x, double y);

// Runs the session's loop until it ends; Save is true when it ended with "Exit and Save" or a
// move to a neighbouring map.
void CommandLoop(bool& Save);

}  // namespace editor
