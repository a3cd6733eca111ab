#include "editor/plotread.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/mapcoord.h"
#include "common/plotrecord.h"
#include "common/projectctl.h"
#include "editor/answerset.h"
#include "editor/audit.h"
#include "editor/commands.h"
#include "editor/displays.h"
#include "editor/plotlist.h"
#include "editor/redraw.h"
#include "kit/msgbox.h"
#include "kit/window.h"
#include "runtime/fmt.h"
#include "runtime/freefmt.h"
#include "runtime/openfile.h"
#include "runtime/paths.h"

namespace editor {

namespace {

using common::PlotGroup;
using common::PlotStatus;

void box(std::string_view text, std::string_view title) {
  kit::messageBox(kit::BoxOkCancel, kit::IconExclamation, text, title, 1);
}

// How a coordinate pair of a record is read into the current point.
enum class PairMode { Absolute, Relative, Scaled, ScaledRelative };

PairMode pairMode(int code) {
  using enum common::PlotCode;
  if (code >= PLTRDRAW && code <= PLTRTEXT) return PairMode::Relative;
  if (common::isScaledPointCode(code)) return PairMode::Scaled;
  if (code >= PLTSRDRAW && code <= PLTSRTEXT) return PairMode::ScaledRelative;
  return PairMode::Absolute;
}

// The reader's state during one read.
struct Reader {
  common::PlotStream in;
  common::PlotRecord rec;
  float X = 0, Y = 0;      // the current point
  int penState = 3;        // a same-pen record before any draw or move moves
  float height = 0;        // text height before any height record
  bool drawing = false;
  std::array<bool, 4> groupOpen{};  // codes 35..38
  bool savedDrawing = false;
  int plot = 1;
  float best = 9999999.0f;
  int lastCode = 0;
  std::array<bool, 2> pairFailed{};
};

// The pair (vx, vy) into (x, y) by the mode; gx and gy tell which of the two the file gave. A
// failed read keeps what the failed read stored, without its addition or scaling (the scaled
// relative form keeps x and y).
inline void movePoint(PairMode mode, bool gx, bool gy, bool failed, double vx, double vy, float& x, float& y) {
  const float s = gPlotTable.PlotScale;
  if (failed) {
    if (mode == PairMode::ScaledRelative) return;
    if (gx) x = float(vx);
    if (gy) y = float(vy);
    return;
  }
  switch (mode) {
    case PairMode::Absolute:
      if (gx) x = float(vx);
      if (gy) y = float(vy);
      break;
    case PairMode::Relative:
      x = float(x + vx);
      y = float(y + vy);
      break;
    case PairMode::Scaled:
      x = float((gx ? vx : x) * s);
      y = float((gy ? vy : y) * s);
      break;
    case PairMode::ScaledRelative:
      x = float(x + vx * s);
      y = float(y + vy * s);
      break;
  }
}

// Pair p of the record (index 0 or 1) into (x, y) by the mode.
void takePair(const Reader& r, int p, PairMode mode, float& x, float& y) {
  const common::PlotRecord& rec = r.rec;
  const int slot = 2 * p;
  movePoint(mode, (rec.given >> slot) & 1u, (rec.given >> (slot + 1)) & 1u, r.pairFailed[std::size_t(p)],
            rec.reals[std::size_t(slot)], rec.reals[std::size_t(slot + 1)], x, y);
}

// The draw, same-pen and move codes of absolute pairs, as the plot writer gives them.
constexpr bool kWriterPenCodes[47] = {false, true, true, true};

// A draw, same-pen or move record: its pair (as movePoint takes it) moves the current point,
// and the pen goes there.
inline void penRecord(Reader& r, int code, bool gx, bool gy, bool failed, double vx, double vy) {
  const int kind = code % 10;  // 1 draw, 2 same pen, 3 move
  if (kind != 2) r.penState = kind == 1 ? 2 : 3;
  movePoint(pairMode(code), gx, gy, failed, vx, vy, r.X, r.Y);
  if (r.drawing) PlotPen(r.X, r.Y, r.penState);
}

// Every plot read so far gets its ranges: the end of the file, or a stop code.
void closePlots(Reader& r) {
  PlotTable& t = gPlotTable;
  const PlotList& l = gPlotList;
  t.NPlots = r.plot;
  AuditLine(rt::writeFree({std::string_view(" Number of plots "), r.plot}));
  t.PlotLastPoint[std::size_t(r.plot)] = l.PointCount;
  t.PlotLastHeader[std::size_t(r.plot)] = l.HeaderCount;
  r.in.close();
  PlotPen(0.0f, 0.0f, 3);
  gRedrawState.PlotPointEnd = l.PointCount;
  gRedrawState.PlotHeaderEnd = short(l.HeaderCount);
}

// The plot is off and its lists empty; nothing of the read is left to fit.
void switchOff() {
  AnswerSet& a = gAnswerSet;
  PlotListsEmpty();
  a.ShowPlot = 0;
  a.PlotEnabled = 0;
  PlotTable& t = gPlotTable;
  t.NPlots = 0;
  t.PlotChosen = 0;
  t.ReadFailed = true;
}

void abnormalEnd(Reader& r) {
  if (std::FILE* f = rt::openFile("j.del", "w")) {  // a FIFO in its place is not waited on
    const std::string line = " icode is " + rt::format("(I5)", {r.lastCode});
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
  PlotReadErrorMsg();
  r.in.close();
  switchOff();
}

void groupSwitch(Reader& r, int code) {
  const AnswerSet& a = gAnswerSet;
  const int shown[4] = {a.PlotShowLegend, a.PlotShowFrame, a.PlotShowTitleBlock, a.PlotShowScaleBar};
  const auto g = std::size_t(code - common::PLTLEGEND);
  if (!r.groupOpen[g]) {
    r.groupOpen[g] = true;
    r.savedDrawing = r.drawing;
    if (shown[g] == 0) r.drawing = false;
  } else {
    r.groupOpen[g] = false;
    r.drawing = r.savedDrawing;
  }
}

// The plot that fits the edited map best, at each plot-geometry record.
void choosePlot(Reader& r, const PlotGeometryRec& g) {
  PlotTable& t = gPlotTable;
  if (gCommandState.PitMode) {
    t.PlotChosen = r.plot;
    return;
  }
  const common::MapGeometry& m = common::gMapGeometry;
  bool qualifies = false;
  float d = 0;
  switch (m.CurMapType) {
    case 1:
      qualifies = g.Z1 == g.Z2;
      d = float(std::fabs(g.Z1 - m.MapEnd1[2]));
      break;
    case 2: case 3:
      qualifies = g.X1 == g.X2;
      d = float(std::fabs(g.X1 - m.MapEnd1[0]));
      break;
    case 4: case 5:
      qualifies = g.Y1 == g.Y2;
      d = float(std::fabs(g.Y1 - m.MapEnd1[1]));
      break;
    case 6:
      qualifies = true;
      d = float(std::max(PointLineDist(g.X1, g.Y1, m.MapEnd1[0], m.MapEnd1[1], m.MapEnd2[0], m.MapEnd2[1], 1),
                         PointLineDist(g.X2, g.Y2, m.MapEnd1[0], m.MapEnd1[1], m.MapEnd2[0], m.MapEnd2[1], 1)));
      break;
    default:
      break;
  }
  if (qualifies && d < r.best) {
    t.PlotChosen = r.plot;
    r.best = d;
  }
}

void text(Reader& r) {
  const common::PlotRecord& rec = r.rec;
  const int n = int(rec.textTrimmed().size());
  if (!r.drawing) return;
  float a = 90.0f - float(rec.reals[2]);
  if (a < 0) a += 360;
  else if (a >= 360) a -= 360;
  PlotPen(r.X, r.Y, 3);
  PlotAddText(r.X, r.Y, r.height, rec.text(), a, n);
}

// Carries out one record; false when the read ends here (the file is closed).
bool carryOut(Reader& r) {
  const common::PlotRecord& rec = r.rec;
  const int code = rec.code;
  const PairMode mode = pairMode(code);
  PlotTable& t = gPlotTable;
  if (common::isReservedPlotCode(code)) {
    // A reserved code ends the file quietly; the plots read so far are kept whole.
    closePlots(r);
    return false;
  }
  using enum common::PlotCode;
  switch (code) {
    case PLTDRAW: case PLTRDRAW: case PLTSDRAW: case PLTSRDRAW:
    case PLTSAME: case PLTRSAME: case PLTSSAME: case PLTSRSAME:
    case PLTMOVE: case PLTRMOVE: case PLTSMOVE: case PLTSRMOVE:
      penRecord(r, code, rec.given & 1u, (rec.given >> 1) & 1u, r.pairFailed[0], rec.reals[0], rec.reals[1]);
      break;
    case PLTTEXT: case PLTRTEXT: case PLTSRTEXT:
      takePair(r, 0, mode, r.X, r.Y);
      text(r);
      break;
    case PLTMARK:
      takePair(r, 0, mode, r.X, r.Y);
      if (r.drawing) {
        PlotPen(r.X, r.Y, 3);
        float x = r.X, y = r.Y;
        PlotAddText(x, y, float(rec.reals[2]), "+", 0.0f, -1);
      }
      break;
    case PLTPEN:
      if (r.drawing) {
        int n = int(std::clamp<long long>(rec.ints[0], -1, 100));
        PlotSetPen(n);
      }
      break;
    case PLTENDPLOT: {
      t.PlotLastPoint[std::size_t(r.plot)] = gPlotList.PointCount;
      t.PlotLastHeader[std::size_t(r.plot)] = gPlotList.HeaderCount;
      if (r.plot >= kMaxBackgroundPlots) {
        // The table has no room for another plot: what was read is kept as if the file ended.
        box("The plot file holds more than 512 plots.\rOnly the first 512 plots are shown.", "PLOT FILE Error");
        closePlots(r);
        return false;
      }
      ++r.plot;
      t.PlotFirstPoint[std::size_t(r.plot)] = gPlotList.PointCount + 1;
      t.PlotFirstHeader[std::size_t(r.plot)] = gPlotList.HeaderCount + 1;
      break;
    }
    case PLTHEIGHT:
      r.height = float(rec.reals[0]);
      break;
    case PLTSHEIGHT:
      r.height = float(rec.reals[0]) * t.PlotScale;
      break;
    case PLTENDFILE:
      closePlots(r);
      return false;
    case PLTRECT: {
      float x1 = r.X, y1 = r.Y, x2 = r.X, y2 = r.Y;
      takePair(r, 0, PairMode::Absolute, x1, y1);
      takePair(r, 1, PairMode::Absolute, x2, y2);
      r.X = x2;
      r.Y = y2;
      if (r.drawing) PlotAddRect(x1, y1, x2, y2);
      break;
    }
    case PLTPOLYFILL:
      PlotAddPolyfill(rec.points, !r.drawing);
      break;
    case PLTLEGEND: case PLTFRAME: case PLTTITLEBLOCK: case PLTSCALEBAR:
      groupSwitch(r, code);
      break;
    case PLTSECTION: {
      const auto& v = rec.reals;
      const PlotGeometryRec g{v[0], v[1], v[2], v[3], v[4], v[5]};
      t.CurPlotGeometry = g;
      t.PlotGeometry[std::size_t(r.plot)] = g;
      t.PlotElev[std::size_t(r.plot)] = float(g.Z1);
      choosePlot(r, g);
      r.drawing = true;
      break;
    }
    case PLTGRIDS:
      if (gAnswerSet.PlotShowGrids == 0) r.drawing = false;
      break;
    case PLTCIRCLE: case PLTXDATA:
      takePair(r, 0, PairMode::Absolute, r.X, r.Y);
      break;
    default:  // 41, 42, 45, 46: read and ignored
      break;
  }
  return true;
}

// Reads the next record; a failed coordinate pair is reported and its record read on. Returns
// Ok, or the status that ends the read.
PlotStatus nextRecord(Reader& r) {
  r.pairFailed = {false, false};
  PlotStatus st = common::readPlotRecord(r.in, r.rec);
  while (st == PlotStatus::Truncated || st == PlotStatus::BadValue) {
    const common::PlotRecord& rec = r.rec;
    if (rec.failedGroup < 0) return st;
    const auto& lay = common::plotCodeLayout(rec.code);
    if (lay.groups[std::size_t(rec.failedGroup)] != PlotGroup::Pair) return st;
    int p = 0;
    for (int k = 0; k < rec.failedGroup; ++k) p += lay.groups[std::size_t(k)] == PlotGroup::Pair;
    r.pairFailed[std::size_t(std::min(p, 1))] = true;
    PlotReadErrorMsg();
    st = common::resumePlotRecord(r.in, r.rec);
  }
  return st;
}

}  // namespace

void PlotReadErrorMsg() { box("Error in reading plot input data file.", "PLOT FILE Error"); }

double PointDist(double X1, double Y1, double X2, double Y2) { return std::hypot(X2 - X1, Y2 - Y1); }

double PointLineDist(double PX, double PY, double AX, double AY, double BX, double BY, int unbounded) {
  const double dx = BX - AX, dy = BY - AY;
  const double len2 = dx * dx + dy * dy;
  if (std::sqrt(len2) < 1.0e-8) return 9999.0;
  const double t = ((PX - AX) * dx + (PY - AY) * dy) / len2;
  if (unbounded == 0 && (t < 1.0e-5 || t > 1.0)) return std::min(PointDist(PX, PY, AX, AY), PointDist(PX, PY, BX, BY));
  return PointDist(PX, PY, AX + t * dx, AY + t * dy);
}

void PlotRead(int) {
  PlotTable& t = gPlotTable;
  AnswerSet& a = gAnswerSet;
  t.PlotChosen = 0;
  t.NPlots = 0;
  t.ReadFailed = false;
  t.PlotFirstPoint[1] = 1;
  t.PlotFirstHeader[1] = 1;
  Reader r;
  const std::string name(a.PlotFileName.trimmed());
  if (!rt::pathExists(name)) {
    box(("Plot file " + name + " does not exist").substr(0, 128), "FILE Error");
    a.PlotEnabled = 0;
    abnormalEnd(r);
    return;
  }
  if (r.in.open(name) != PlotStatus::Ok) {
    abnormalEnd(r);
    return;
  }
  r.drawing = a.PlotShowGrids == 1;
  t.PlotScale = a.PlotTitleScale;
  if (common::gProjectParams.ProjUnits.trimmed() != "FEET") t.PlotScale = a.PlotTitleScale / 100.0f * 2.54f;
  // A work file that failed ends the read with the plot off.
  auto spillFailed = [&r] {
    if (!gPlotList.SpillFailed) return false;
    r.in.close();
    PlotSpillFailure();
    switchOff();
    return true;
  };
  constexpr int kPairBatch = 64;
  common::PlotStream::PlainPair pairs[kPairBatch];
  PlotPenStep steps[kPairBatch];
  for (;;) {
    // The draws and moves in the plot writer's form, most of a plot, straight from the reader to
    // the pen routine a batch at a time (absolute pairs, both given: penRecord's simplest case).
    for (int n = kPairBatch; n == kPairBatch;) {
      n = r.in.takePlainPairs(kWriterPenCodes, pairs, kPairBatch);
      if (n == 0) break;
      int state = r.penState;
      for (int k = 0; k < n; ++k) {
        const int code = pairs[k].code;
        if (code != common::PLTSAME) state = code == common::PLTDRAW ? 2 : 3;
        steps[k] = {float(pairs[k].x), float(pairs[k].y), state};
      }
      r.penState = state;
      r.X = steps[n - 1].x;
      r.Y = steps[n - 1].y;
      r.lastCode = pairs[n - 1].code;
      if (r.drawing) PlotPenSteps(steps, n);
      if (spillFailed()) return;
    }
    const PlotStatus st = nextRecord(r);
    if (st == PlotStatus::BadCode) {
      r.lastCode = r.rec.code;
      box("Error in plot file.  Illegal Plot Code.  Please\rsave this file and contact Braxenhold support", "FILE Error");
      abnormalEnd(r);
      return;
    }
    if (st != PlotStatus::Ok) {
      if (r.rec.code != 0 && st != PlotStatus::End) r.lastCode = r.rec.code;
      abnormalEnd(r);
      return;
    }
    r.lastCode = r.rec.code;
    const bool more = carryOut(r);
    if (spillFailed() || !more) return;
  }
}

void ChoosePlotRange() {
  RedrawState& r = gRedrawState;
  const PlotTable& t = gPlotTable;
  const PlotList& l = gPlotList;
  auto setRange = [&](int p) {
    r.PlotPointNext = t.PlotFirstPoint[std::size_t(p)];
    r.PlotPointEnd = t.PlotLastPoint[std::size_t(p)];
    r.PlotHeaderNext = t.PlotFirstHeader[std::size_t(p)];
    r.PlotHeaderEnd = short(t.PlotLastHeader[std::size_t(p)]);
  };
  r.PlotHeaderEnd = short(t.PlotLastHeader[1]);
  if (t.NPlots < 2) {
    r.PlotPointEnd = t.PlotLastPoint[1];
    r.PlotPointNext = t.PlotFirstPoint[1] == 0 && t.PlotLastPoint[1] == 0 ? 1 : t.PlotFirstPoint[1];
    r.PlotHeaderNext = t.PlotFirstHeader[1] == 0 && r.PlotHeaderEnd == 0 ? 1 : t.PlotFirstHeader[1];
  } else {
    const common::ProjectParams& p = common::gProjectParams;
    const double z0 = p.ProjZ0, dz = p.ProjDZ;
    const int type = common::gMapGeometry.CurMapType;
    float lo = 0, hi = 0;
    bool bench = true;
    if (gCommandState.PitMode) {
      lo = float((gAnswerSet.CurLevel - 1) * dz + z0);
      hi = float(gAnswerSet.CurLevel * dz + z0);
    } else if (type == 1) {
      const double i = std::trunc((common::gMapGeometry.MapEnd1[2] + 0.00001 - z0) / dz);
      lo = float(i * dz + z0);
      hi = float((i + 1) * dz + z0);
    } else {
      bench = false;
      if (t.PlotChosen == 0) {
        r.PlotPointNext = 1;
        r.PlotPointEnd = t.PlotLastPoint[1];
        r.PlotHeaderNext = 1;
      } else {
        setRange(t.PlotChosen);
      }
    }
    if (bench) {
      r.PlotPointNext = 1;
      r.PlotPointEnd = 0;
      r.PlotHeaderNext = 1;
      r.PlotHeaderEnd = 0;
      for (int k = 1; k <= t.NPlots; ++k) {
        const float e = float(z0 + t.PlotElev[std::size_t(k)]);
        if (lo <= e && e < hi) setRange(k);
      }
    }
  }
  // Only entries that the lists hold are drawn, whatever an earlier load left in the table.
  r.PlotPointEnd = std::min(r.PlotPointEnd, l.PointCount);
  r.PlotHeaderEnd = short(std::min<int>(r.PlotHeaderEnd, l.HeaderCount));
}

}  // namespace editor
