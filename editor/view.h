// The view window operations of the editor: zoom and pan steps, the zoom rectangle and its
// command ZOOMDISP. The view itself (gViewWindow) and its history belong to the command loop.
#pragma once
#include <string_view>

namespace editor {

// Spans beyond which zooming is refused with a beep.
constexpr float kMinZoomSpan = 0.2f;
constexpr float kMaxZoomSpan = 1.0e15f;

// Zooms the view by the step F: Type "In"/"IN" (refused below a span of 0.2) or "Out"/"OUT"
// (refused above 1.0E15). Any other type: "Illegal Pan Type in S/R PANVIEW", and the program stops.
void ZoomView(std::string_view Type, float F);
// Pans the view by the fraction F of its span: "Right", "Left", "Up", "Down" (or upper case).
void PANVIEW(std::string_view Type, float F);

// The zoom rectangle (X0, Y0)-(X1, Y1) made into the new view from the old one: ordered, then
// fitted about its centre to the old view's aspect ratio. A side below minSide refuses the zoom
// with the "Zoom Warning" box: the result is the old view. An old view of no height keeps the
// box as drawn.
void ZoomLimits(float XMinOld, float YMinOld, float XMaxOld, float YMaxOld, float& X0, float& Y0,
                float& X1, float& Y1, float minSide);
// Smallest side of a zoom rectangle: 5.0 while the background plot shows polygons, else 0.5.
float ZoomMinSide();

// The command routine of "ZOOMDISP" and "ZOOMDISPRC" for the token in the command state: two
// corners make the new view. True when the view changed and must be redrawn.
bool ZOOMDISP();
// Draws the zoom rectangle from the first to the moving corner in exclusive or (pen 5); drawing
// it again removes it.
void ZoomRectangleXor();

}  // namespace editor
