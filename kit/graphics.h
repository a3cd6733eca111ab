// Drawing on the root window's drawing area (or the hardcopy page while a hardcopy is open).
// The area keeps a raster back buffer that the window shows: while the program draws item by
// item and polls for events, at most about every 30 ms; at once when it waits for an event,
// before a modal box or dialog and before a playback shot. Coordinates are user units unless told.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// Selects the drawing area as a fraction of the window or page (0 to 1 both ways, origin at the
// lower left). The default is the whole area.
void setDrawingArea(double left, double bottom, double right, double top);
// User units of the drawing area: xmin at the left edge, xmax at the right, ymin at the bottom,
// ymax at the top.
void setUserUnits(double xmin, double xmax, double ymin, double ymax);
void userToPixel(double ux, double uy, double& px, double& py);
void pixelToUser(double px, double py, double& ux, double& uy);
int areaWidth();   // pixels of the whole drawing surface
int areaHeight();

// Drawing into a swatch field of the current dialog instead of the root window (its own area and
// units, both 0 to 1 at the start), and back to the root window.
void drawIntoField(int field);
void drawIntoRoot();

// Fills the drawing area with the colour (default: the background colour).
void clear();
void setBackground(int red, int green, int blue);
void fillArea(int red, int green, int blue);  // the whole drawing area, whatever the units

enum PlotMode : int { ModeNormal = 0, ModeXor = 1 };
void setPlotMode(PlotMode mode);
void setPlotMode(char letter);  // 'N' normal, 'E' exclusive or
PlotMode plotMode();

// Pens.
void setColour(int red, int green, int blue);
// thickness: line thickness in pixels on the screen (1 or less a thin line); width: the pen's line
// width (0 none), used on hardcopy pages as width x 0.1 mm when given.
void setLineWidth(double width, int thickness = 1);
enum LineType : int { LineSolid = 0, LineDots = 1, LineDashes = 2, LineDotDash = 3 };
void setLineType(int type);
enum FillStyle : int { FillOutline = 0, FillSolid = 1 };
void setFillStyle(int style);
// Saves and restores colour, width, thickness, line type, fill style and plot mode (a stack).
void savePen();
void restorePen();

// Figures.
void moveTo(double x, double y);
void lineTo(double x, double y);
void line(double x1, double y1, double x2, double y2);
// n separate segments in one call (the strokes of a text): segment k runs from (xy[4k], xy[4k+1])
// to (xy[4k+2], xy[4k+3]). Drawn as n calls of line would draw them, at a fraction of the cost.
void lines(const float* xy, int n);
void polyline(const std::vector<double>& x, const std::vector<double>& y);
void polyline(const float* x, const float* y, int n);
void rectangle(double x1, double y1, double x2, double y2);  // by the fill style
void circle(double x, double y, double radius);  // radius in x units; by the fill style
// Marker at a point, a fixed size in pixels: 1 plus, 2 cross, 3 square, 4 circle, 5 dot.
void marker(double x, double y, int shape);
// Filled polygon, complex allowed (self-crossing, odd-even fill), several thousand points; the
// outline is drawn instead with FillOutline.
void polygon(const std::vector<double>& x, const std::vector<double>& y);
void polygon(const float* x, const float* y, int n);
void point(double x, double y);

// Saves the drawing area's picture (the back buffer) to a file whose format follows its extension:
// .PNG, .JPG/.JPEG, .BMP (any case). The picture is written under a temporary name and put in
// place whole: false, with an older file of the name as it was, when the file cannot be written.
// A FIFO, socket, device or folder under the name is refused unopened. Log: image FILE.
bool saveImage(std::string_view path);
// Why the last saveImage failed: the system's reason ("Permission denied", "No space left on
// device", "a FIFO, not a file"), or "The name must end in .PNG, .JPG, .JPEG or .BMP"; "" after
// one that did not fail.
std::string imageSaveError();
// The back buffer as 0xRRGGBB pixels, row by row from the top (for tests and checks).
std::vector<unsigned> grabPixels();

}  // namespace kit
