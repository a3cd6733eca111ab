/*
 * Reads plot records one at a time and turns them into display-list elements and per-plot state.
 * InterpretPlotFile dispatches on each record's code. Coordinate codes set the reader position X,
 * Y (absolute, relative, scaled by SCOLD, or relative and scaled), then PENPLOT either moves or
 * draws, and a draw becomes a vector through LINEON. Text, markers, rectangles and filled polygons
 * also become vectors, and a filled polygon adds a polygon record. An end-of-plot record closes
 * the current plot's vector, polygon and item ranges and opens the next; at file end the section
 * kind is settled over all plots and DISPLAYIT takes over.
 */
#include "viewer/interpreter.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "common/plotcodes.h"
#include "common/plotrecord.h"
#include "common/cpustate.h"
#include "viewer/displaylist.h"
#include "viewer/plotwindow.h"
#include "viewer/stop.h"
#include "viewer/strokefont.h"
#include "viewer/ui.h"

namespace viewer {

namespace {

// A value outside the range of a 32-bit real cannot be read into one.
float real4(double v) {
  // The negated test also rejects NaN, since every comparison with NaN is false.
  if (!(std::fabs(v) <= double(FLT_MAX))) PLOTREADERR();
  return static_cast<float>(v);
}

[[noreturn]] void illegalCode() {
  WarnBox("Error in plot file.  Illegal Plot Code.  Please\rsave this file and contact Braxenhold support",
          "FILE Error");
  StopProgram(1);
}

// The coordinate readers; the record holds the pair already read.
void READXY(const common::PlotRecord& r, int at = 0) {
  // A null value leaves its coordinate as it was.
  if (r.given & (1u << at)) gPlotReaderState.X = real4(r.reals[std::size_t(at)]);
  // Bits at and at + 1 of given mark the pair; a rectangle's second corner uses bits 2 and 3.
  if (r.given & (1u << (at + 1))) gPlotReaderState.Y = real4(r.reals[std::size_t(at + 1)]);
}
void READRXY(const common::PlotRecord& r) {
  gPlotReaderState.X = gPlotReaderState.X + real4(r.reals[0]);
  gPlotReaderState.Y = gPlotReaderState.Y + real4(r.reals[1]);
}
void READSXY(const common::PlotRecord& r) {
  gPlotReaderState.X = real4(r.reals[0]) * gPlotReaderState.SCOLD;
  gPlotReaderState.Y = real4(r.reals[1]) * gPlotReaderState.SCOLD;
}
void READIRXY(const common::PlotRecord& r) {
  gPlotReaderState.X = gPlotReaderState.X + real4(r.reals[0]) * gPlotReaderState.SCOLD;
  gPlotReaderState.Y = gPlotReaderState.Y + real4(r.reals[1]) * gPlotReaderState.SCOLD;
}

void setText(const common::PlotRecord& r) {
  std::string_view t = r.text();
  // ISTR is emptied first so that a shorter text keeps no characters from a longer one.
  gPlotReaderState.ISTR = std::string_view();
  int n = int(rt::lenTrim(t));
  for (int i = 0; i < n && i < 100; ++i) {
    // A NUL byte would read as "no character" in the display list: it is kept as a blank.
    gPlotReaderState.ISTR[std::size_t(i)] = t[std::size_t(i)] == '\0' ? ' ' : t[std::size_t(i)];
  }
  // NCHAR keeps the full trimmed length even above 100; PUTTEXT stops at 100 characters.
  gPlotReaderState.NCHAR = n;
}

// Text record of codes 4, 14 and 34: the angle follows the point, then the text line.
void textRecord(const common::PlotRecord& r) {
  float angle = real4(r.reals[2]);
  setText(r);
  // The angle is turned into 90 minus itself, wrapped once: 0 gives 90, and 120 gives -30 and then
  // 330.
  float a = 90 - angle;
  if (a < 0) a += 360;
  if (a >= 360) a -= 360;
  gPlotReaderState.ANG = a;
  // The pen is lifted to the text point so that no line is drawn there from the previous position.
  PENPLOT(gPlotReaderState.X, gPlotReaderState.Y, 3);
  const PlotReaderState& s = gPlotReaderState;
  PUTTEXT(s.X, s.Y, s.CSIZ, s.ISTR, s.ANG, s.NCHAR);
}

void crossMarker(const common::PlotRecord& r) {
  READXY(r);
  gPlotReaderState.SIZE = real4(r.reals[2]);
  PENPLOT(gPlotReaderState.X, gPlotReaderState.Y, 3);
  // An nchar of -1 makes PUTTEXT draw a cross with arms SIZE / 4 instead of text.
  PUTTEXT(gPlotReaderState.X, gPlotReaderState.Y, gPlotReaderState.SIZE, gPlotReaderState.ISTR, 0, -1);
}

void POLYGONFILL(common::PlotStream& in, const common::PlotRecord& r) {
  long long n = r.ints[0];
  if (n < 1) {
    // Nothing to fill; the first point is still part of the record.
    double xy[2];
    // The stream still holds one coordinate pair for this record; it must be consumed so that the
    // next record is read from the right place.
    if (in.readReals(2, xy) != common::PlotStatus::Ok) PLOTREADERR();
    return;
  }
  // N is capped by the number of points actually read.
  int N = int(std::min<long long>(n, static_cast<long long>(r.points.size())));
  int pen = std::min<int>(gPenState.CURPEN, 127);
  float x0 = real4(r.points[0].x), y0 = real4(r.points[0].y);
  float xmin = 1.0e30f, xmax = -1.0e30f, ymin = 1.0e30f, ymax = -1.0e30f;
  auto widen = [&](float x, float y) {
    xmin = std::min(xmin, x);
    xmax = std::max(xmax, x);
    ymin = std::min(ymin, y);
    ymax = std::max(ymax, y);
  };
  widen(x0, y0);
  float px = x0, py = y0;
  // N points give N - 1 edges here plus one closing edge back to the first point, so N vectors in
  // all.
  for (int k = 1; k < N; ++k) {
    float x = real4(r.points[std::size_t(k)].x), y = real4(r.points[std::size_t(k)].y);
    widen(x, y);
    NextVector();
    PUTVECT(px, py, x, y, pen, 0, VectorKind::Line);
    px = x;
    py = y;
  }
  NextVector();
  PUTVECT(px, py, x0, y0, pen, 0, VectorKind::Line);
  NextPolygon();
  // IPSTART is the first of the N vectors just stored: with NVECT at 10 before a 4-point polygon,
  // NVECT ends at 14 and IPSTART is 11.
  PUTPOLYGON(xmin, xmax, ymin, ymax, gDisplayList.NVECT - N + 1, N);
}

void closePlotRanges(int n) {
  DisplayList& d = gDisplayList;
  d.IVLAST[std::size_t(n)] = d.NVECT;
  d.IPGLAST[std::size_t(n)] = d.NPOLY;
  // The item range ends at the total count, because items are numbered across vectors and polygons
  // together.
  d.ITEMLAST[std::size_t(n)] = d.NVECT + d.NPOLY;
}

void endOfPlot() {
  DisplayList& d = gDisplayList;
  int n = gPlotReaderState.N;
  closePlotRanges(n);
  // Plot 2048 is closed but no plot 2049 is opened; tableFull makes the read treat the next record
  // as the file end.
  if (n >= kMaxPlots) {
    // The table has no entry for another plot; only a file end may follow.
    gPlotReaderState.tableFull = true;
    return;
  }
  gPlotReaderState.N = ++n;
  d.IVFIRST[std::size_t(n)] = d.NVECT + 1;
  d.IPGFIRST[std::size_t(n)] = d.NPOLY + 1;
  d.ITEMFIRST[std::size_t(n)] = d.NVECT + d.NPOLY + 1;
}

void plotGeometry(const common::PlotRecord& r) {
  PlotReaderState& s = gPlotReaderState;
  DisplayList& d = gDisplayList;
  std::size_t n = std::size_t(s.N);
  for (int i = 0; i < 3; ++i) {
    s.CORNLL[std::size_t(i)] = r.reals[std::size_t(i)];
    s.CORNUR[std::size_t(i)] = r.reals[std::size_t(i + 3)];
  }
  double X1 = r.reals[0], Y1 = r.reals[1], Z1 = r.reals[2];
  double X2 = r.reals[3], Y2 = r.reals[4], Z2 = r.reals[5];
  // Different corner heights mark a section plot: a constant X makes EASTSECT with ZSAVE = X1, and
  // a constant Y makes NORTHSECT with ZSAVE = Y1.
  if (Z1 != Z2) {
    s.PLANPLOT = false;
    s.EASTSECT = s.NORTHSECT = s.ANGLEDSECT = false;
    if (X1 == X2)
      s.EASTSECT = true;
    else if (Y1 == Y2)
      s.NORTHSECT = true;
    d.ZSAVE[n] = double(-999.99f);
    if (s.EASTSECT) d.ZSAVE[n] = X1;
    if (s.NORTHSECT) d.ZSAVE[n] = Y1;
    d.ANGLL[n] = {X1, Y1, Z1};
    d.ANGUR[n] = {X2, Y2, Z2};
    double dist = std::sqrt((X2 - X1) * (X2 - X1) + (Y2 - Y1) * (Y2 - Y1));
    // For corners (0,0) and (3,4), dist is 5 and the direction is (0.6, 0.8); a zero distance
    // keeps the previous direction.
    if (dist > 0) {
      d.ANGVECTX[n] = float((X2 - X1) / dist);
      d.ANGVECTY[n] = float((Y2 - Y1) / dist);
      s.unitDirX = d.ANGVECTX[n];
      s.unitDirY = d.ANGVECTY[n];
    }
  } else {
    s.PLANPLOT = true;
    s.NOELEV = false;
    s.EASTSECT = s.NORTHSECT = s.ANGLEDSECT = false;
    // A height of -9999 or below means no elevation: the lower corner's X and Y are replaced by
    // the upper corner's.
    if (Z1 > -9999) {
      d.ZSAVE[n] = Z1;
    } else {
      s.NOELEV = true;
      s.CORNLL[0] = X2;
      s.CORNLL[1] = Y2;
      d.ZSAVE[n] = double(-999.99f);
    }
  }
}

void endOfFile() {
  PlotReaderState& s = gPlotReaderState;
  DisplayList& d = gDisplayList;
  int n = s.N;
  d.NSECT = n;
  closePlotRanges(n);
  // NORTHSECT holds from the last section record and survives only if every plot shares plot 1's X
  // corners and has one Y at both corners; the loop stops at the first mismatch.
  if (d.NSECT >= 2 && s.NORTHSECT) {
    for (int i = 2; i <= d.NSECT && s.NORTHSECT; ++i) {
      std::size_t k = std::size_t(i);
      s.NORTHSECT = d.ANGLL[k][0] == d.ANGLL[1][0] && d.ANGUR[k][0] == d.ANGUR[1][0] &&
                    d.ANGLL[k][1] == d.ANGUR[k][1];
    }
  }
  if (d.NSECT >= 2 && s.EASTSECT) {
    for (int i = 2; i <= d.NSECT && s.EASTSECT; ++i) {
      std::size_t k = std::size_t(i);
      s.EASTSECT = d.ANGLL[k][1] == d.ANGLL[1][1] && d.ANGUR[k][1] == d.ANGUR[1][1] &&
                   d.ANGLL[k][0] == d.ANGUR[k][0];
    }
  }
  // A plot that is neither plan nor a constant-axis section counts as angled, and every plot's
  // ZSAVE becomes 0.
  if (!s.NORTHSECT && !s.EASTSECT && !s.PLANPLOT) {
    s.ANGLEDSECT = true;
    for (int i = 1; i <= d.NSECT; ++i) d.ZSAVE[std::size_t(i)] = 0;
  }
  // The pen is lifted first; ipen 999 then hands over to DISPLAYIT.
  PENPLOT(0, 0, 3);
  PENPLOT(0, 0, 999);
}

}  // namespace

void ResetFileState() {
  PlotReaderState& s = gPlotReaderState;
  DisplayList& d = gDisplayList;
  for (int i = 0; i <= kMaxPlots; ++i) {
    std::size_t k = std::size_t(i);
    d.SECTNAME[k] = std::string_view();
    d.ZSAVE[k] = double(-999.99f);
    d.ANGLL[k] = {0, 0, 0};
    d.ANGUR[k] = {0, 0, 0};
    d.ANGVECTX[k] = d.ANGVECTY[k] = 0;
  }
  d.NSECT = 0;
  s.CORNLL = {0, 0, 0};
  s.CORNUR = {0, 0, 0};
  s.PLANPLOT = s.NOELEV = s.EASTSECT = s.NORTHSECT = s.ANGLEDSECT = false;
  s.VERTEXAG = 1.0f;
  s.VERTEXAGBASE = 0;
  s.unitDirX = s.unitDirY = 0;
  s.tableFull = false;
  // Plots are numbered from 1, so the first records of a file belong to plot 1.
  s.N = 1;
}

void PLOTREADERR() {
  WarnBox("Error in reading plot input data file.\rBe sure your plot is compatible with this\r"
          "version of Braxenhold",
          "PLOT FILE Error");
  StopProgram(1);
}

void PENPLOT(float x, float y, int ipen) {
  PenState& p = gPenState;
  if (ipen == 999) {
    DISPLAYIT();
    return;
  }
  // Any other pen code repeats the last one: it draws after a draw and moves otherwise.
  if (ipen != 2 && ipen != 3) ipen = p.LASTPEN == 2 ? 2 : 3;
  if (ipen == 2) {
    p.LASTPEN = 2;
    // A draw to the current point stores no vector.
    if (x != p.CURX || y != p.CURY) LINEON(x, y);
  } else {
    p.LASTPEN = 3;
  }
  p.CURX = x;
  p.CURY = y;
}

void SETPEN(int& pen) {
  // Pens outside 0..99 are clamped, and the clamped value is also written back through the
  // reference.
  pen = std::clamp(pen, 0, 99);
  gPenState.CURPEN = static_cast<std::int16_t>(pen);
}

void SETPOS(float x, float y) {
  gPenState.CURX = x;
  gPenState.CURY = y;
}

void PUTTEXT(float x, float y, float height, const rt::Text<100>& text, float angle, int nchar) {
  if (nchar >= 1) {
    float cx = x, cy = y;
    for (int i = 0; i < nchar && i < 100; ++i)
      PLTCHR(cx, cy, static_cast<unsigned char>(text[std::size_t(i)]), height, angle);
    // PLTCHR advances cx and cy, so the pen ends up after the last character.
    SETPOS(cx, cy);
    return;
  }
  float arm = height / 4;
  PENPLOT(x - arm, y, 3);
  PENPLOT(x + arm, y, 2);
  PENPLOT(x, y - arm, 3);
  PENPLOT(x, y + arm, 2);
  SETPOS(x, y);
}

void RECTA(float x1, float y1, float x2, float y2) {
  NextVector();
  int pen = std::min<int>(gPenState.CURPEN, 127);
  // The pen is negated to follow the Vector convention for rectangles.
  PUTVECT(x1, y1, x2, y2, -pen, 0, VectorKind::Rect);
}

ReadEnd InterpretPlotFile(common::PlotStream& in) {
  PlotReaderState& s = gPlotReaderState;
  common::PlotRecord r;
  // The GUI libraries may leave the wide vector registers in use, which slows every scalar
  // floating-point step of the long read that follows.
  common::ClearVectorUpperState();
  for (;;) {
    common::PlotStatus st = common::readPlotRecord(in, r);
    // A bad code and any other read failure both end the program.
    if (st == common::PlotStatus::BadCode) illegalCode();
    if (st != common::PlotStatus::Ok) PLOTREADERR();
    int code = r.code;
    s.ICODE = code;
    // A reserved code ends the read before it takes any effect.
    if (common::isReservedPlotCode(code)) return ReadEnd::StopCode;
    if (s.tableFull && code != common::PLTENDFILE) {
      WarnBox("The plot file holds more than 2048 plots.\rOnly the first 2048 plots are shown.",
              "PLOT FILE Error");
      // The record becomes the file end, so the warning is shown once and the read then ends.
      code = common::PLTENDFILE;
    }
    using enum common::PlotCode;
    switch (code) {
      case PLTDRAW: READXY(r); s.IPEN = 2; PENPLOT(s.X, s.Y, s.IPEN); break;
      // Before any draw or move, IPEN is 0, so a same-pen code moves.
      case PLTSAME: READXY(r); PENPLOT(s.X, s.Y, s.IPEN ? s.IPEN : 3); break;
      case PLTMOVE: READXY(r); s.IPEN = 3; PENPLOT(s.X, s.Y, s.IPEN); break;
      case PLTTEXT: READXY(r); textRecord(r); break;
      case PLTMARK: case PLTCIRCLE: crossMarker(r); break;
      case PLTPEN: {
        // The value is clamped while still a long long so that it cannot overflow int; -1 and 100
        // then become 0 and 99 in SETPEN.
        int pen = int(std::clamp<long long>(r.ints[0], -1, 100));
        SETPEN(pen);
        break;
      }
      case PLTENDPLOT: endOfPlot(); break;
      case PLTHEIGHT: s.CSIZ = real4(r.reals[0]); break;
      case PLTENDFILE: endOfFile(); return ReadEnd::EndOfFile;
      case PLTRDRAW: READRXY(r); s.IPEN = 2; PENPLOT(s.X, s.Y, s.IPEN); break;
      case PLTRSAME: READRXY(r); PENPLOT(s.X, s.Y, s.IPEN ? s.IPEN : 3); break;
      case PLTRMOVE: READRXY(r); s.IPEN = 3; PENPLOT(s.X, s.Y, s.IPEN); break;
      case PLTRTEXT: READRXY(r); textRecord(r); break;
      case PLTRECT:
        READXY(r, 0);
        s.XT = s.X;
        s.YT = s.Y;
        // A null value in the second corner keeps the first corner's coordinate, so a null fourth
        // real gives both corners the same Y.
        READXY(r, 2);
        RECTA(s.XT, s.YT, s.X, s.Y);
        break;
      case PLTPOLYFILL: POLYGONFILL(in, r); break;
      case PLTSDRAW: READSXY(r); s.IPEN = 2; PENPLOT(s.X, s.Y, s.IPEN); break;
      case PLTSSAME: READSXY(r); PENPLOT(s.X, s.Y, s.IPEN ? s.IPEN : 3); break;
      case PLTSMOVE: READSXY(r); s.IPEN = 3; PENPLOT(s.X, s.Y, s.IPEN); break;
      case PLTSHEIGHT: s.CSIZ = real4(r.reals[0]) * s.SCOLD; break;
      case PLTSRDRAW: READIRXY(r); s.IPEN = 2; PENPLOT(s.X, s.Y, s.IPEN); break;
      case PLTSRSAME: READIRXY(r); PENPLOT(s.X, s.Y, s.IPEN ? s.IPEN : 3); break;
      case PLTSRMOVE: READIRXY(r); s.IPEN = 3; PENPLOT(s.X, s.Y, s.IPEN); break;
      case PLTSRTEXT: READIRXY(r); textRecord(r); break;
      case PLTSECTION: plotGeometry(r); break;
      case PLTELEV: break;
      case PLTADJUST:
        s.VERTEXAG = real4(r.reals[0]);
        s.VERTEXAGBASE = real4(r.reals[1]);
        break;
      case PLTXDATA: READXY(r); setText(r); break;
      case PLTSECTNAME: gDisplayList.SECTNAME[std::size_t(s.N)] = r.text(); break;
      case PLTITEM:
        // An item tag must fit the signed byte of the item record.
        if (r.ints[0] < -128 || r.ints[0] > 127) PLOTREADERR();
        gDisplayList.ITEMTAG = static_cast<std::int8_t>(r.ints[0]);
        break;
      default: break;  // 35-38 and 40: group markers without effect here
    }
  }
}

}  // namespace viewer
