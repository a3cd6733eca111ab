// Drawing of traces and locations (DrawRec) with its level test, labels along polylines,
// turned stroke characters, the location's X mark, the start/end symbols and the rubber band.
// All drawing is in view units (the user units are the view window).
#pragma once
#include "runtime/text.h"

namespace editor {

// Entries of the DXF layer table in use; set when the DXF display map is opened.
inline int gDxfLayerCount = 0;

// The level test of a trace or location name. True when the single-level view is off; outside
// pit design when the name is on the name lists of the current geology layer; in pit design
// when its elevation lies in the shown range (AtTop / AtBottom on its edges). A name that is not
// a number fails; -9999 is on every level. Sets AboveBench / BelowBench of the command state.
// Elevations are compared in single precision.
bool NameOnLevel(const rt::Text<16>& Name, bool& AtTop, bool& AtBottom);

// Draws record Rec of the read slot (clamped to its records; it becomes the slot's current
// record and stays in the trace buffer): TracePen for polylines, LocPen for locations (-1 leaves
// them undrawn). Callers pass (ColorTrace, ColorLocation), (ColorHilite, ColorHilite) or
// (ColorErase, ColorErase). True when something was drawn; false for a record that is deleted,
// outside the view, off the shown levels, switched off or unreadable.
bool DrawRec(int Rec, int TracePen, int LocPen);

// Draws the label repeatedly along the parts of the polyline X, Y (0-based, N points) inside
// the rectangle, in the pen; characters Size high, Gap between repeats. Draws no line.
void DrawClipped(const rt::Text<16>& Label, int Pen, float Size, float Gap, const float* X,
                 const float* Y, int N, float XMin, float XMax, float YMin, float YMax);
// The labelling walk along a whole polyline (0-based, N points), unclipped.
void LabelAlong(const rt::Text<16>& Label, float Gap, int N, float Size, const float* X,
                const float* Y);
// Draws one character in a cell Size x 0.85714287 long in the direction Angle (degrees
// counterclockwise from +X) and moves X, Y to the end of the cell.
void DrawRotChar(float& X, float& Y, char Char, float Size, float Angle);

// The two diagonals of a box Size high and AspectFactor x Size wide about (X, Y).
void DrawXMark(float X, float Y, float Size);
// Kind 1: a 24-sided circle of diameter Size (width x AspectFactor); else a triangle pointing
// down inscribed in it.
void PointSymbol(float X, float Y, float Size, int Kind);

// The rubber band: on from (X, Y) (both ends); off removes it from the screen when shown.
// gRubberDrawn: the band is on the screen (drawn in exclusive-or by the command loop's mouse
// moves since RubberOn and the last redraw start).
inline bool gRubberDrawn = false;
void RubberOn(float X, float Y);
void RubberOff();

// Installs NameOnLevel as the level test of the shared trace routines.
void InstallDrawHooks();

}  // namespace editor
