// View navigation of the plot window: the shown rectangle (ViewWindow), the home extents and
// the home fit, panning and zooming by fixed factors, the history of the last 100 views, the
// zoom rectangle and the measuring line. Pure arithmetic: the window beeps and redraws.
#pragma once
#include <array>
#include <string>

#include "common/savedviews.h"
#include "common/viewwindow.h"

namespace viewer {

// The view window, its fit, its history and the saved views are shared with the editor.
using common::AspectRatio;
using common::HomeFit;
using common::PushView;
using common::ResetHistory;
using common::RetrieveView;
using common::SavedViewFile;
using common::SaveView;
using common::ViewFileStatus;
using common::ViewHistory;
using common::ViewWindow;
using common::ZoomPrevious;

// The shown rectangle of the plot in plot units.
inline ViewWindow gViewWindow;

// The home extents: the display-list extents widened on each side by PLTADJFACTOR of their
// span, set when the window starts from the first view of a file. Printing compares the view
// with them.
struct HomeExtents {
  float XLO = 0, XHI = 1, YLO = 0, YHI = 1;
  float PLTADJFACTOR = 0.00125f;  // 0.02 for NOELEV plots (graph pages)
};

inline HomeExtents gHomeExtents;

// Margin fraction of the home fit.
float HomeMargin(bool noElev);
// Sets the home extents from the display-list extents with the margin fraction f.
void SetHomeExtents(HomeExtents& h, float PXMIN, float PXMAX, float PYMIN, float PYMAX, float f);
// True when the view is the unzoomed home view: ViewXMin = XLO and ViewXMax = XHI, or
// ViewYMin = YLO and ViewYMax = YHI (the home fit widens only one direction).
bool IsHomeView(const ViewWindow& v, const HomeExtents& h);

// Factor tables: index 0 arrow keys, Page Up/Down and the wheel; 1 the menu commands; 2 the
// Ctrl+arrow keys.
inline constexpr std::array<float, 3> PANFACT{0.05f, 0.5f, 0.9f};
inline constexpr std::array<float, 3> ZMOUTFACT{0.05f, 1.0f, 2.0f};
inline constexpr std::array<float, 3> ZMINFACT{0.0454545f, 0.33f, 0.4f};

enum class PanDir { Up, Down, Left, Right };
void PanView(ViewWindow& v, PanDir dir, float f);
// Zoom out: each side moves out by f of the span. No upper limit.
void ZoomOut(ViewWindow& v, float f);
// Zoom in: refused (false, view unchanged) when the width is below 0.00125 or the height below
// 0.001; else each side moves in by f of the span.
bool ZoomIn(ViewWindow& v, float f);

// The last 100 views of the plot window.
inline ViewHistory gViewHistory;

// The zoom rectangle (X0, Y0)-(X1, Y1) made into the view to show: ordered, widened to the
// smallest size minSize (0.5, or 5.0 when polygons are shown) with `widened` set, then fitted
// to the old view's aspect ratio about its centre.
void ZOOMRECT(float ViewXMin, float ViewYMin, float ViewXMax, float ViewYMax, float& X0, float& Y0,
              float& X1, float& Y1, float minSize, bool& widened);
// Smallest side of a zoom rectangle.
float ZoomMinSize(bool polygonsShown);

// Azimuth of (DX, DY) in degrees clockwise from +Y (north); straight up gives 360.
void AZIMUTH(float DX, float DY, float& AZI);
float AZIMUTH(float DX, float DY);

// Status part 7 texts of the measuring line from the anchor to the moving corner.
// The running measure while the mouse moves (plan: azimuth; section: dip).
std::string RunningMeasure(float dx, float dy, bool planPlot);
// The widest texts of the measure, one per line: the plan and the section form, every field full.
std::string WidestMeasure();
// The final measure after the second click. For NOELEV plots the graph's scale comes from the
// first geometry point (cornX, cornY); ok is false ("Bad Variogram COORDS") unless both are
// above 0, and the text is then empty.
std::string FinalMeasure(float dx, float dy, bool planPlot, bool noElev, double cornX, double cornY,
                         bool& ok);

}  // namespace viewer
