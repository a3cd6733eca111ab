// The display list of one plot file: vectors (lines, filled rectangles, text character cells),
// filled polygons and items (drawing order and item tag), divided into plots by the per-plot
// table. The first 10,000 vectors and 1,000 polygons live in memory, the rest in work files;
// items always go to a work file. The work files lie in a folder private to this process.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/text.h"

namespace viewer {

constexpr int kMemVectors = 10000;
constexpr int kMemPolygons = 1000;
constexpr int kMaxPlots = 2048;
constexpr int kMergedPlots = 12;

// Record lengths of the work files.
constexpr int kVectorRecl = 18;   // "Mirrane.tmp"
constexpr int kPolygonRecl = 24;  // "Mirrane2.tmp"
constexpr int kItemRecl = 2;      // "Mirrane3.tmp"

enum ItemKind : std::int8_t { kItemVector = 1, kItemPolygon = 2 };

// What a vector is. Stored explicitly: the pen alone cannot tell a line in pen 0 from a
// rectangle in pen 0.
enum class VectorKind : std::uint8_t { Line = 1, Rect = 2, Char = 3 };

struct Vector {
  float X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  int pen = 0;             // lines and cells: the pen; rectangles: the negated pen
  unsigned char chr = 0;   // 0 for lines and rectangles
  VectorKind kind = VectorKind::Line;
};

struct Polygon {
  float XMIN = 0, XMAX = 0, YMIN = 0, YMAX = 0;
  int IPSTART = 0, IPPTS = 0;
};

struct DisplayList {
  int NVECT = 0, NPOLY = 0;
  float PXMIN = 999999, PXMAX = -999999, PYMIN = 999999, PYMAX = -999999;
  std::int8_t ITEMTAG = 0;

  // The lists and the per-plot table below have no initializer on purpose: the one instance has
  // static storage, which starts zeroed, page by page as the lists are first used; an
  // initializer would have the start write the whole of them (some 400 KiB, a page fault for
  // every 4 KiB) before anything is read. A DisplayList{} is zeroed as a value.

  // Memory lists, 1-based (index 0 unused).
  std::array<float, kMemVectors + 1> XV1, YV1, XV2, YV2;
  std::array<std::int8_t, kMemVectors + 1> VPEN;
  std::array<unsigned char, kMemVectors + 1> PLCHR;
  std::array<VectorKind, kMemVectors + 1> VKIND;
  std::array<float, kMemPolygons + 1> XPMIN, XPMAX, YPMIN, YPMAX;
  std::array<int, kMemPolygons + 1> IPSTART, IPPTS;
  std::vector<bool> overflowRect;  // rectangle marks of vectors above kMemVectors

  // Per-plot table, 1-based.
  std::array<int, kMaxPlots + 1> IVFIRST, IVLAST, IPGFIRST, IPGLAST, ITEMFIRST, ITEMLAST;
  std::array<double, kMaxPlots + 1> ZSAVE;
  std::array<std::array<double, 3>, kMaxPlots + 1> ANGLL, ANGUR;
  std::array<float, kMaxPlots + 1> ANGVECTX, ANGVECTY;
  std::array<rt::Text<32>, kMaxPlots + 1> SECTNAME;
  int NSECT = 0;

  std::array<bool, kMergedPlots + 1> SHOWMERGE{};  // merged plots 1 to 12 shown

  // The most elements (vectors plus polygons) one file may store; item numbers are 32-bit.
  long long itemLimit = 2147483646;
};

inline DisplayList gDisplayList;

// Flags shared between the main routine and the plot window.
struct WindowFlags {
  bool TEXTOFF = true;    // text display off
  bool FIRSTVIEW = true;  // the window starts from the home view
  bool NEWPLOT = false;   // the user chose "Select New Plot"
};

inline WindowFlags gWindowFlags;

// Empties the lists and resets the extents; loads the stroke font when not yet loaded.
void INITDISPLAY();
// Stores the segment from the pen position to (x, y) in the current pen.
void LINEON(float x, float y);
// Stores vector NVECT (the caller has raised the count). kind tells lines from rectangles;
// a non-zero character makes a text cell.
void PUTVECT(float X1, float Y1, float X2, float Y2, int pen, unsigned char chr,
             VectorKind kind = VectorKind::Line);
// Stores polygon NPOLY (the caller has raised the count).
void PUTPOLYGON(float XMIN, float XMAX, float YMIN, float YMAX, int IPSTART, int IPPTS);
// Raises NVECT (or NPOLY) by one, first checking the limit of the display list; a full list is
// reported and ends the program.
void NextVector();
void NextPolygon();

// Reading back; the status is 0, or 1 when J is out of range or the work file failed.
int GETVECT(Vector& v, int J);
int GETPOLY(Polygon& p, int J);
// Item n: kind (kItemVector or kItemPolygon) and tag; status 0, or 1 when n is out of range.
int GETITEM(std::int8_t& kind, std::int8_t& tag, int n);

// Closes and deletes the three work files (the window does this when it is left; harmless
// when none is open).
void DeleteWorkFiles();
// Deletes the work files and the private folder that holds them (at program end).
void RemoveWorkFolder();
// The private folder of the work files ("" before first use).
std::string WorkFolder();
// Resets the per-plot ranges of every plot (FIRST = 1, LAST = 0) and NPOLY, after a file.
void ResetPlotRanges();

}  // namespace viewer
