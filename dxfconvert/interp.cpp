/*
 * Converts one plot's records into DXF entities through a three-state machine (Idle, StartPoint,
 * Polyline) run by InterpretPlot, with the pen position, offsets, text height and layer kept in
 * the shared gPlotState. SetupRunGeometry runs before the first plot, and SetupPlotGeometry with
 * ResetPlotState before each plot's records. They set the offsets and the flat, plan and section
 * flags that the writers and PlotToModel read. A move or draw code leaves a start point, and a
 * following draw opens a polyline. Further draws, including batches of plain pairs taken straight
 * from the stream, add vertices until another code closes it with a sequence end. Every other code
 * is handled by idle, and read failures end the run through FailPlotRead or FailRun.
 */
#include "dxfconvert/interp.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "dxfconvert/answers.h"
#include "dxfconvert/dxfout.h"
#include "common/projectinfo.h"
#include "common/projtoworld.h"
#include "dxfconvert/state.h"
#include "dxfconvert/ui.h"

namespace dxfconvert {

namespace {

using common::PlotGroup;
using common::PlotRecord;
using common::PlotStatus;

// Idle takes any code; StartPoint holds a position not yet drawn from; Polyline means a polyline
// header has been written and its sequence end is still due.
enum class State { Idle, StartPoint, Polyline };

// A value within 1e-7 of zero becomes exactly 0.0: 3e-9 gives 0.0, while 2e-7 is kept.
double tiny0(double v) { return std::fabs(v) < 1e-7 ? 0.0 : v; }
// Bit k of r.given is set when value k was read; given == 0b101 reports values 0 and 2 only.
bool given(const PlotRecord& r, int k) { return (r.given >> k) & 1u; }

// Reports a failed data group the way its reader does: a value present but unreadable inside
// a coordinate pair is the plot reader's error; everything else (a cut-off pair, the values the
// interpreter reads itself, counts, the code after code 10) ends the run as a read error.
void checkData(const common::PlotStream& in, PlotStatus st, const PlotRecord& r) {
  if (st == PlotStatus::Ok) return;
  // A negative failedGroup means the code line itself failed, not a data group; FailPlotRead does
  // not return.
  if (r.failedGroup < 0) FailPlotRead(in, &r, st);
  const common::PlotLayout& lay = common::plotCodeLayout(r.code);
  // A failedGroup past the layout's group count is taken as an Int group, which leads to the
  // read-error path below.
  PlotGroup g = r.failedGroup < lay.n ? lay.groups[std::size_t(r.failedGroup)] : PlotGroup::Int;
  // A Count group with failedPoint >= 0 failed inside one of its points, so it is treated as a
  // pair.
  bool pair = g == PlotGroup::Pair || (g == PlotGroup::Count && r.failedPoint >= 0);
  // Only an unreadable value inside a pair gets the input-file message; a cut-off pair falls
  // through to FailPlotRead.
  if (pair && st == PlotStatus::BadValue) FailRun(kPlotInputError);
  FailPlotRead(in, &r, st);
}

// The pair readers on the record's values starting at reals[k].
void readXY(const PlotRecord& r, int k, double& x, double& y) {
  // A coordinate is overwritten only when its value was read, so an absent one keeps what the
  // caller passed in (for PLTRECT, the current position).
  if (given(r, k)) x = tiny0(r.reals[std::size_t(k)]);
  if (given(r, k + 1)) y = tiny0(r.reals[std::size_t(k + 1)]);
}

// Moves the current position by the reader of a drawing code, on its first pair x, y (bit k of
// `given` set when value k was read from the file).
void applyPair(int code, double x, double y, std::uint32_t given) {
  PlotState& s = gPlotState;
  using enum common::PlotCode;
  // Absolute codes set the position and honour the given bits; relative codes add both values
  // whatever the bits say; SR codes add the value times PlotScaleFactor, so a factor of 2 and x =
  // 1.5 move CurX by 3.0.
  switch (code) {
    case PLTDRAW: case PLTSAME: case PLTMOVE: case PLTTEXT: case PLTMARK: case PLTCIRCLE: case PLTXDATA:
      if (given & 1) s.CurX = tiny0(x);
      if (given & 2) s.CurY = tiny0(y);
      break;
    case PLTRDRAW: case PLTRSAME: case PLTRMOVE: case PLTRTEXT:
      s.CurX += tiny0(x);
      s.CurY += tiny0(y);
      break;
    case PLTSRDRAW: case PLTSRSAME: case PLTSRMOVE: case PLTSRTEXT:
      s.CurX += tiny0(x) * gConverterRun.PlotScaleFactor;
      s.CurY += tiny0(y) * gConverterRun.PlotScaleFactor;
      break;
    // Pen, height and the other non-positional codes leave the position alone.
    default:
      break;
  }
}

// Uses the record's first two reals with its own given bits.
void applyReader(const PlotRecord& r) { applyPair(r.code, r.reals[0], r.reals[1], r.given); }

// The conversion has no reading of the scaled points 21-23 and rejects them as it rejects the
// reserved codes.
bool rejectedCode(int c) {
  return !common::isPlotCode(c) || common::isReservedPlotCode(c) || common::isScaledPointCode(c);
}
// The codes that go on drawing from the current point: they continue an open polyline.
constexpr bool drawCode(int c) {
  using enum common::PlotCode;
  return c == PLTDRAW || c == PLTSAME || c == PLTRDRAW || c == PLTRSAME || c == PLTSRDRAW || c == PLTSRSAME;
}

// The draw codes as the table a plain read of them takes.
struct DrawCodes {
  // Indexed by code 0 to 46 and passed to takePlainPairs as the set of codes it may take without a
  // full record read.
  bool is[47] = {};
  constexpr DrawCodes() {
    for (int c = 0; c <= 46; ++c) is[c] = drawCode(c);
  }
};
constexpr DrawCodes kDrawCodes{};

// ints[0] is clamped into 1..kPens (0 becomes 1, kPens + 5 becomes kPens), so the PenUsed and
// PenLayerName indexes stay in range. Pen changes inside a polyline pass markUsed false.
void selectPen(const PlotRecord& r, bool markUsed) {
  long long p = r.ints[0];
  if (p < 1) p = 1;
  if (p > kPens) p = kPens;
  if (markUsed) gConverterRun.PenUsed[std::size_t(p)] = true;
  gPlotState.CurrentLayer = gConverterAnswerSet.PenLayerName[std::size_t(p)];
  ResetLayerColourCache();
}

// Turns an azimuth, clockwise from north, into a rotation counter-clockwise from east, wrapped
// once into [0, 360): 30 gives 60, and 135 gives -45 + 360 = 315.
double textRotation(double azimuth) {
  double r = 90.0 - azimuth;
  if (r < 0.0) r += 360.0;
  if (r >= 360.0) r -= 360.0;
  return r;
}

void polyfill(const PlotRecord& r, DxfFile& f) {
  int n = r.pointCount;
  // Too many points warns and writes nothing.
  if (n > kMaxPolyfill) {
    ShowDelvorMessage(kPolyfillWarning);
    gConverterRun.InputWarned = true;
    return;
  }
  // Only exactly four points are written; any other count yields no entity.
  if (n != 4 || r.points.size() != 4) return;
  const PlotState& s = gPlotState;
  double x[4], y[4];
  for (int k = 0; k < 4; ++k) {
    x[k] = tiny0(r.points[std::size_t(k)].x) + s.PlotOffsetX;
    y[k] = tiny0(r.points[std::size_t(k)].y) + s.PlotOffsetY;
  }
  double xmin = x[0], xmax = x[0], ymin = y[0], ymax = y[0];
  for (int k = 1; k < 4; ++k) {
    xmin = std::min(xmin, x[k]);
    xmax = std::max(xmax, x[k]);
    ymin = std::min(ymin, y[k]);
    ymax = std::max(ymax, y[k]);
  }
  // An axis-aligned rectangle has exactly two corners on each bounding edge, as with
  // (0,0),(2,0),(2,1),(0,1). A skewed quadrilateral, or one with all x equal (four on both xmin
  // and xmax), is skipped at the next line.
  int nx0 = 0, nx1 = 0, ny0 = 0, ny1 = 0;
  for (int k = 0; k < 4; ++k) {
    nx0 += x[k] == xmin;
    nx1 += x[k] == xmax;
    ny0 += y[k] == ymin;
    ny1 += y[k] == ymax;
  }
  if (nx0 != 2 || nx1 != 2 || ny0 != 2 || ny1 != 2) return;
  // Under Force2D the quadrilateral is split into the triangles 0-1-2 and 0-2-3, each written as a
  // solid with its second corner repeated as the fourth; otherwise it is one 3D face with the
  // corners in the order given.
  if (gConverterAnswerSet.Force2D == 1) {
    const double ax[4] = {x[0], x[1], x[2], x[1]}, ay[4] = {y[0], y[1], y[2], y[1]};
    const double bx[4] = {x[0], x[2], x[3], x[2]}, by[4] = {y[0], y[2], y[3], y[2]};
    WriteSolid(f, ax, ay);
    WriteSolid(f, bx, by);
  } else {
    Write3DFace(f, x, y);
  }
}

// One record in the idle state. Returns true with `end` set when the plot or file ends.
State idle(const common::PlotStream& in, const PlotRecord& r, PlotStatus st, DxfFile& f, bool& ended, PlotEnd& end) {
  PlotState& s = gPlotState;
  const int c = r.code;
  // A rejected code ends the run before its data is looked at.
  if (rejectedCode(c)) FailRun(kBadCodeError);
  // The pair of a polyfill is the reader's; everything else is checked as a whole.
  checkData(in, st, r);
  using enum common::PlotCode;
  switch (c) {
    // Moves and draws only set the position; the line itself comes from the draw that follows,
    // handled in InterpretPlot.
    case PLTDRAW: case PLTSAME: case PLTMOVE: case PLTRDRAW: case PLTRSAME: case PLTRMOVE: case PLTSRDRAW: case PLTSRSAME: case PLTSRMOVE:
      applyReader(r);
      return State::StartPoint;
    case PLTTEXT: case PLTRTEXT: case PLTSRTEXT:
      applyReader(r);
      // reals[2] holds the text's azimuth.
      WriteDxfText(f, s.CurX + s.PlotOffsetX, s.CurY + s.PlotOffsetY, textRotation(r.reals[2]), r.textTrimmed());
      return State::Idle;
    case PLTMARK: {
      applyReader(r);
      // z is the mark's size: two crossing strokes of length z centred on the point, so z = 2 at
      // (5,5) draws (4,5)-(6,5) and (5,4)-(5,6).
      double x = s.CurX + s.PlotOffsetX, y = s.CurY + s.PlotOffsetY, z = r.reals[2];
      WriteDxfLine(f, x - z / 2, y, x - z / 2 + z, y);
      WriteDxfLine(f, x, y - z / 2, x, y - z / 2 + z);
      return State::Idle;
    }
    case PLTPEN:
      selectPen(r, true);
      return State::Idle;
    case PLTENDPLOT:
      ended = true;
      end = PlotEnd::EndOfPlot;
      return State::Idle;
    case PLTHEIGHT:
      s.TextHeight = float(r.reals[0]);
      return State::Idle;
    case PLTENDFILE:
      ended = true;
      end = PlotEnd::EndOfFile;
      return State::Idle;
    case PLTRECT: {
      // The first pair is one corner and stays local, with unread values left at 0. The second
      // pair becomes the new current position, and an unread value keeps the old one.
      double ax = 0, ay = 0;
      readXY(r, 0, ax, ay);
      readXY(r, 2, s.CurX, s.CurY);
      double xa = ax + s.PlotOffsetX, ya = ay + s.PlotOffsetY;
      double xb = s.CurX + s.PlotOffsetX, yb = s.CurY + s.PlotOffsetY;
      // The corners go (xa,ya), (xa,yb), (xb,ya), (xb,yb), the crosswise order a DXF SOLID takes
      // for a filled quadrilateral.
      const double x[4] = {xa, xa, xb, xb}, y[4] = {ya, yb, ya, yb};
      WriteSolid(f, x, y);
      return State::Idle;
    }
    case PLTPOLYFILL:
      polyfill(r, f);
      return State::Idle;
    case PLTSHEIGHT:
      // A scaled height is multiplied by PlotScaleFactor, unlike PLTHEIGHT.
      s.TextHeight = float(r.reals[0] * gConverterRun.PlotScaleFactor);
      return State::Idle;
    case PLTELEV:
      s.CurrentElevation = r.reals[0];
      return State::Idle;
    case PLTCIRCLE:
      applyReader(r);
      // reals[2] is a diameter, halved to the radius.
      WriteCircle(f, s.CurX + s.PlotOffsetX, s.CurY + s.PlotOffsetY, r.reals[2] / 2);
      return State::Idle;
    case PLTXDATA:
      applyReader(r);
      WriteXdata(f, r.textTrimmed());
      return State::Idle;
    default:  // 35-40, 42, 45, 46: read and dropped
      return State::Idle;
  }
}

}  // namespace

// The mapping is chosen by the state flags. A flat plot keeps x and y with z 0. A plan plot keeps
// x and y, rotated through ProjToWorld when the project has a rotation, and takes the elevation
// (or Z1 + ZORIG when none is given). A section runs plot x along the line from (X1,Y1) with plot
// y as height: SectionCos 0.6, SectionSin 0.8, X1 = 100, Y1 = 50, x = 110, y = 7 give (106, 58,
// 7).
void PlotToModel(double x, double y, double elevation, double& mx, double& my, double& mz) {
  const PlotState& s = gPlotState;
  if (s.FlatPlot) {
    mx = x;
    my = y;
    mz = 0.0;
    return;
  }
  if (s.PlanPlot) {
    mz = elevation == kElevationNone ? s.Z1 + common::gProjectInfo.ZORIG : elevation;
    mx = x;
    my = y;
    if (common::gProjectInfo.ROTATION != 0.0f) {
      // The z that ProjToWorld works on is a local, so mz keeps the elevation.
      double z = 0.0;
      const common::ProjectInfo& pi = common::gProjectInfo;
      common::ProjToWorld(pi.XORIG, pi.YORIG, pi.ZORIG, pi.ROTATION, mx, my, z);
    }
    return;
  }
  // Plot x arrives with PlotOffsetX = X1 added, so x - X1 is the distance along the section line.
  mx = s.X1 + s.SectionCos * (x - s.X1);
  my = s.Y1 + s.SectionSin * (x - s.X1);
  mz = y;
}

// Clears FlatPlot, or under NoPlanRotation sets it and zeroes the project rotation for the run.
// SetupPlotGeometry later resets FlatPlot for each plan plot, so the zero ROTATION is what keeps
// plan plots unrotated.
void SetupRunGeometry() {
  gPlotState.FlatPlot = false;
  if (gConverterAnswerSet.NoPlanRotation == 1) {
    gPlotState.FlatPlot = true;
    common::gProjectInfo.ROTATION = 0.0f;
  }
}

void SetupPlotGeometry(int plot) {
  PlotState& s = gPlotState;
  const PlotGeometryTable& t = gPlotGeometryTable;
  double x1 = 0, y1 = 0, z1 = 0, x2 = 0, y2 = 0, z2 = 0;
  // A plot number outside 1..kMaxPlots keeps all-zero geometry, which gives a plan plot at z 0
  // with zero offsets.
  if (plot >= 1 && plot <= kMaxPlots) {
    std::size_t k = std::size_t(plot);
    x1 = t.X1[k], y1 = t.Y1[k], z1 = t.Z1[k], x2 = t.X2[k], y2 = t.Y2[k], z2 = t.Z2[k];
  }
  s.X1 = x1;
  s.Y1 = y1;
  s.Z1 = z1;
  bool plan;
  // Differing z ends make a section. From (0,0) to (3,4), len is 5, cos 0.6, sin 0.8 and the
  // normal (0.8, -0.6, 0). A zero-length line gives 0 for both.
  if (z1 != z2) {
    plan = false;
    double dx = x2 - x1, dy = y2 - y1, len = std::sqrt(dx * dx + dy * dy);
    s.SectionCos = len > 0 ? dx / len : 0.0;
    s.SectionSin = len > 0 ? dy / len : 0.0;
    s.SectionNormal = {s.SectionSin, -s.SectionCos, 0.0};
    // The azimuth is clockwise from north in degrees (57.29578 per radian). dx = 3, dy = 4 gives
    // atan(0.75) = 36.87; dx = 3, dy = -4 gives 143.13. When |dy| <= 0.001, a is 90, giving 90 for
    // east and 270 otherwise.
    double a = std::fabs(dy) > 0.001 ? std::atan(std::fabs(dx / dy)) * 57.29578 : 90.0;
    if (dx > 0)
      s.SectionAzimuth = dy < 0 ? 180.0 - a : a;
    else
      s.SectionAzimuth = dy > 0 ? 360.0 - a : 180.0 + a;
  } else {
    plan = true;
    // Equal z ends at or below -9998 mark a flat plot, which also drops the project rotation.
    if (z1 <= -9998.0) {
      s.FlatPlot = true;
      common::gProjectInfo.ROTATION = 0.0f;
    } else {
      s.FlatPlot = false;
    }
  }
  bool force2d = gConverterAnswerSet.Force2D == 1;
  // Force2D sends a section plot through the plan mapping as well.
  s.PlanPlot = plan || force2d;
  s.PlotOffsetX = x1;
  // A section's vertical offset is Z1, since its plot y is height.
  s.PlotOffsetY = (s.PlanPlot || s.FlatPlot) ? y1 : z1;
  // A forced-2D section keeps plain plot coordinates with no offsets.
  if (force2d && z1 != z2) s.PlotOffsetX = s.PlotOffsetY = 0.0;
  s.CurX = s.CurY = 0.0;
}

void ResetPlotState() {
  gPlotState.TextStyle = "STANDARD";
  gPlotState.CurX = gPlotState.CurY = 0.0;
}

PlotEnd InterpretPlot(common::PlotStream& in, DxfFile& f) {
  // One record is kept and reused by every call.
  static PlotRecord r;
  PlotState& s = gPlotState;
  State state = State::Idle;
  // Says whether the position set by the last record still needs its vertex when the loop comes
  // back to the Polyline state; a pen change does not move the point and clears it.
  bool vertexDue = false;
  for (;;) {
    if (state == State::Polyline) {
      if (vertexDue) WriteVertex(f, s.CurX + s.PlotOffsetX, s.CurY + s.PlotOffsetY);
      // The draws that follow in the plot writer's form, most of a plot, each moves the point
      // and writes its vertex without the general record read.
      constexpr int kBatch = 64;
      common::PlotStream::PlainPair draws[kBatch];
      VertexWriter vertices(f);
      // Batches are taken until one comes back short, so 64, 64 and 10 draws take three batches
      // and then stop; a short batch means the next record is not a plain draw.
      for (int n = kBatch; n == kBatch;) {
        n = in.takePlainPairs(kDrawCodes.is, draws, kBatch);
        double x[kBatch], y[kBatch];
        for (int k = 0; k < n; ++k) {
          // 3 sets both given bits, since a plain pair carries both values.
          applyPair(draws[k].code, draws[k].x, draws[k].y, 3);
          x[k] = s.CurX + s.PlotOffsetX;
          y[k] = s.CurY + s.PlotOffsetY;
        }
        vertices.put(x, y, n);
      }
    }
    vertexDue = true;
    PlotStatus st = common::readPlotRecord(in, r);
    // A code line that cannot be read (or the end of the file) ends the run; an open polyline
    // stays open.
    if (st == PlotStatus::End || (st != PlotStatus::Ok && st != PlotStatus::BadCode && r.failedGroup < 0))
      FailPlotRead(in, st == PlotStatus::End ? nullptr : &r, st);
    // Only direct pen and draw records keep the StartPoint or Polyline state; any other record
    // leaves it and goes on to idle.
    const bool direct = r.indirect == 0 && st != PlotStatus::BadCode;
    if (state == State::Polyline) {
      if (direct && r.code == common::PLTPEN) {
        checkData(in, st, r);
        selectPen(r, false);
        vertexDue = false;
        continue;
      }
      if (direct && drawCode(r.code)) {
        checkData(in, st, r);
        applyReader(r);
        continue;
      }
      // The closing record is still handled by idle in this same pass.
      WriteSeqend(f);
      state = State::Idle;
    } else if (state == State::StartPoint) {
      if (direct && r.code == common::PLTPEN) {
        checkData(in, st, r);
        selectPen(r, false);
        continue;
      }
      if (direct && drawCode(r.code)) {
        // The header and start vertex are written before the draw moves the point; the draw's own
        // vertex is written at the top of the next pass.
        WritePolylineHeader(f);
        WriteVertex(f, s.CurX + s.PlotOffsetX, s.CurY + s.PlotOffsetY);
        checkData(in, st, r);
        applyReader(r);
        state = State::Polyline;
        continue;
      }
      state = State::Idle;  // the start point is dropped
    }
    bool ended = false;
    PlotEnd end = PlotEnd::EndOfPlot;
    // idle may return StartPoint for a move or draw, so the next pass can open a polyline.
    state = idle(in, r, st, f, ended, end);
    if (ended) return end;
  }
}

void FailPlotRead(const common::PlotStream& in, const PlotRecord* r, PlotStatus st) {
  const std::string last = std::to_string(in.lineNo());
  std::string where;
  if (in.readError() != 0) {
    where = "the read after line " + last + " failed (" + std::strerror(in.readError()) + ")";
  } else if (r == nullptr || st == PlotStatus::End) {
    where = "the file ends after line " + last + ", before its end-of-file code (9)";
  } else if (r->failedGroup < 0) {
    where = "line " + last + " does not hold a plot code";
  } else {
    const std::string record = "the record of code " + std::to_string(r->code) + " at line " + std::to_string(r->lineNo);
    where = st == PlotStatus::Truncated ? record + " is cut short: the file ends after line " + last
                                        : "line " + last + ", in " + record + ", does not read as its values";
  }
  FailRun(std::string(kPlotReadError) + " " + gConverterRun.PlotFilePath.str() + ": " + where + ".  " + OutputsLeft());
}

}  // namespace dxfconvert
