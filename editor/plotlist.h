// The background plot display lists: every line piece, filled rectangle and text character of
// the plot is one vector, every filled polygon one header pointing to a run of its vectors. The
// first 200,000 vectors and 30,000 headers are kept in memory, the rest in two work files of
// fixed-length records (18 and 24 bytes) in the program's private work folder:
//   vector record:  X1, X2, Y1, Y2 (4-byte reals), pen (signed byte), character
//   header record:  xmin, xmax, ymin, ymax (4-byte reals), first, count (4-byte integers)
// little-endian, record r holding entry 200,000 + r (30,000 + r).
//
// Each vector keeps its kind (line, rectangle, character): the pen alone cannot tell a line in
// pen 0 from a rectangle in pen 0. The pen of a rectangle is stored negated.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/plotrecord.h"

namespace editor {

constexpr int kPlotMemVectors = 200000;
constexpr int kPlotMemHeaders = 30000;
constexpr int kPlotMaxHeaders = 32767;     // headers are counted in 16 bits
constexpr int kPlotMaxPolyPoints = 32767;  // and so are a polygon's points
constexpr int kPlotVectorRecl = 18;
constexpr int kPlotHeaderRecl = 24;

enum class PlotKind : std::uint8_t { Line = 1, Rect = 2, Char = 3 };

struct PlotVector {
  float X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  int pen = 0;
  unsigned char chr = 0;
  PlotKind kind = PlotKind::Line;
};

struct PlotPolyHeader {
  float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  int first = 0, count = 0;
};

struct PlotList {
  int PointCount = 0;   // vectors stored
  int HeaderCount = 0;  // polygon headers stored
  // The pen routine, kept for the whole run.
  float PlotPenX = 0, PlotPenY = 0;
  int PlotPenState = 0;  // 2 after a draw, 3 after a move, 0 before the first
  int PlotCurPen = 0;    // 0..99
  // Set when a work file could not be opened, written or read; the read stops and the plot is
  // switched off.
  bool SpillFailed = false;
  // Memory lists, 0-based (entry k at k - 1), grown as entries come up to their bounds.
  std::vector<float> X1, Y1, X2, Y2;
  std::vector<std::int8_t> Pen;
  std::vector<unsigned char> Chr;
  std::vector<PlotKind> Kind;
  std::vector<PlotKind> SpillKind;  // kinds of the vectors in the work file
  std::vector<float> HXmin, HXmax, HYmin, HYmax;
  std::vector<int> HFirst, HCount;
};
inline PlotList gPlotList;

// Empties the lists for a new read (the pen routine keeps its state); loads the stroke font when
// it is not loaded yet.
void PlotReset();
// Sets both lists empty (a failed fit, the plot switched off).
void PlotListsEmpty();
// Closes and deletes the work files and removes the private work folder (at shutdown).
void PlotDeleteSpillFiles();

// 2: draw to (X, Y), storing the line from the pen position unless the point is the same; 3:
// move; 1: the stored state again (a move before any draw or move). Other codes move.
void PlotPen(float X, float Y, int IPEN);
// One call of the pen routine: code ipen at (x, y).
struct PlotPenStep {
  float x = 0, y = 0;
  int ipen = 3;
};
// PlotPen for each of the n steps in turn.
void PlotPenSteps(const PlotPenStep* steps, int n);
// N limited to 0..99 becomes the current pen.
void PlotSetPen(int& N);
// n >= 1: one character vector per character, X and Y advancing to the end of the text (angle
// in degrees, 0 along +X; the top of the home limits follows horizontal text); n < 1: a cross
// with arms of a quarter of the size at (X, Y).
void PlotAddText(float& X, float& Y, float size, std::string_view text, float angle, int n);
// One filled rectangle with the corners (X1, Y1) and (X2, Y2) in the current pen.
void PlotAddRect(float X1, float Y1, float X2, float Y2);
// A filled polygon through the points of a polygon record: its edges as line vectors (the last
// closing the ring) and one header. Dropped when skip is set, when it has fewer than 1 or more
// than 32,767 points, or when the header list is full.
void PlotAddPolyfill(const std::vector<common::PlotPoint>& points, bool skip);

// Entry k (1-based) of the lists; false when k is not stored or its work file record cannot be
// read (the outputs are then as they were).
bool PlotGetVector(int k, PlotVector& v);
bool PlotGetHeader(int k, PlotPolyHeader& h);
// Moves every stored vector (polygon box) by (DX, DY), each coordinate rounded to single
// precision after the sum; work file records are rewritten in place a run at a time. False when
// a work file record cannot be read or written.
bool PlotMoveVectors(double DX, double DY);
bool PlotMoveHeaders(double DX, double DY);

// Shows the work-file message (once per failure) and switches the plot off, its lists empty.
void PlotSpillFailure();

}  // namespace editor
