// The horizontal run of one bench at a point, and the slope templates it may come from.
//
// Slope template n (1 .. 5) is the file pair "EXPSLP0n.PCF" / "EXPSLP0n.DAT" of the current
// folder. The control file holds four fixed-column records: title (A50); NCOL, NROW, NBENCH
// (3I5); ZMIN, ZMAX and a third value (3F12.2); the grid origin O, the end of the row axis R and
// the end of the column axis C in project coordinates (6F12.2). The data file has one direct
// record of NCOL signed 16-bit integers per grid row and bench, record row + NROW·(bench - 1):
// the horizontal run of a bench face per unit of height, in thousandths.
#pragma once

namespace pitdesign {

// The open template, in map coordinates (project origin subtracted).
struct SlopeTemplateGrid {
  int NCol = 0, NRow = 0, NBench = 0;
  float ZMin = 0, ZMax = 0, ZThird = 0;
  float OriginX = 0, OriginY = 0;
  float RowEndX = 0, RowEndY = 0;
  float ColEndX = 0, ColEndY = 0;
  float LenX = 0;  // |C - O|, the column axis
  float LenY = 0;  // |R - O|, the row axis
  float CosPhi = 1, SinPhi = 0;  // turn of the column axis from east
  bool Open = false;             // the data file is open on ExpandRequest::SlopeUnit
};
inline SlopeTemplateGrid gSlopeTemplateGrid;

inline constexpr const char* kExpandErrorTitle = "TILK: EXPAND Error";
inline constexpr const char* kSlopeFileFailed = " Could not open slope file.  Expansion Aborted";

// Opens and checks template n against the project (elevation range and bench count). On success
// the grid is filled and the data file stays open on ExpandRequest::SlopeUnit; returns 0.
// Otherwise the boxes are shown (the specific one first when a check failed), nothing stays
// open, and the result is 1.
int OpenSlopeTemplate(int n);
void CloseSlopeTemplate();

// The bench whose slopes apply between the source contour and the new one at
// ExpandRequest::BenchElevation (the elevation of the bench being built): going up the bench of
// the source, going down the bench of the new contour.
int SlopeBench();

// The signed horizontal run at map point (x, y) by ExpandRequest::ReqSlope: a fixed angle
// (ReqInterval / tan angle, or offsetDistance when doOffset is 1), a template, the dump design
// surface (-6, opened by OPNTOPO on kTopoUnit: the grid parameters and the averaged surface),
// else 0.
float SlopeRun(float x, float y, int doOffset, float offsetDistance);

}  // namespace pitdesign
