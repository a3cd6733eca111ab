#include "editor/draw.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "common/clip.h"
#include "common/mapcatalog.h"
#include "common/mapcoord.h"
#include "common/numtext.h"
#include "common/palette.h"
#include "common/projectctl.h"
#include "common/strokefont.h"
#include "common/tracefile.h"
#include "common/ui.h"
#include "common/workcopy.h"
#include "editor/answerset.h"
#include "editor/bench.h"
#include "editor/commands.h"
#include "editor/font.h"
#include "editor/redraw.h"
#include "editor/phases.h"
#include "editor/sectionorder.h"
#include "editor/mainprogram.h"
#include "editor/viewcalls.h"
#include "kit/graphics.h"
#include "kit/msgbox.h"
#include "runtime/fmt.h"

namespace editor {

namespace {

using common::tb;

constexpr float kCell = 0.85714287f;

float viewHeight() { return std::fabs(gViewWindow.ViewYMax - gViewWindow.ViewYMin); }

// Line type and label switch of a polyline.
struct Style {
  int lineType = 1;  // stored 1-based: 1 solid
  bool labels = false;
};

Style styleOf(int slot, const rt::Text<16>& kind) {
  Style s;
  const AnswerSet& a = A();
  const bool pit = cs().PitMode;
  const bool above = cs().AboveBench, below = cs().BelowBench;
  if (slot == 2 || slot == 1) {
    s.labels = true;
    if (pit && a.SingleLevelView != 0) {
      if (above) s = {a.LineTypeAbove, a.LabelAbove != 0};
      else if (below) s = {a.LineTypeBelow, a.LabelBelow != 0};
    }
    if (pit) {
      const bool neither = !above && !below;
      if (kind == "MID") {
        s.lineType = a.MidLineType;
        if (neither) s.labels = a.MidLabel == 1;
      } else if (kind == "CREST") {
        s.lineType = a.CrestLineType;
        if (neither) s.labels = a.CrestLabel == 1;
      } else if (kind == "RAMP") {
        s.lineType = a.RampLineType;
        if (neither) s.labels = a.RampLabel == 1;
      }
    }
  } else if (slot >= 3 && slot <= 5 && pit) {
    const std::size_t k = std::size_t(slot - 2);
    s.lineType = a.PhaseLineCurrent[k];
    if (a.SingleLevelView != 0) {
      if (above) s.lineType = a.PhaseLineAbove[k];
      else if (below) s.lineType = a.PhaseLineBelow[k];
    }
    s.labels = a.PhaseLabel[k] == 1;
  } else if (slot == 3) {
    s = {a.LineTypeBelow, a.LabelBelow == 1};
  } else if (slot == 4) {
    s = {a.LineTypeAbove, a.LabelAbove == 1};
  }
  return s;
}

void readErrorBox(int slot, int count) {
  RedrawState& r = gRedrawState;
  if (r.ReadErrorShown[std::size_t(slot)]) return;
  r.ReadErrorShown[std::size_t(slot)] = true;
  common::ui::Beep();
  kit::messageBox(kit::BoxOkCancel, kit::IconStop,
                  "PLOTITEM Read Error for Pair " + rt::format("(I3)", {slot}) + " NUMTRC(IN) " +
                      rt::format("(I6)", {count}),
                  "TILK Error");
}

// The strokes of the labels of one polyline, gathered for one kit call; kept from call to call,
// so that a redraw reuses the memory.
std::vector<float>& labelStrokes() {
  static std::vector<float> strokes;
  return strokes;
}

// The labelling walk along the polyline X, Y (N points): the strokes of its characters are
// appended to `out`. Each character's cell runs along its segment's direction (dx, dy) / length,
// which is the cell DrawRotChar draws at the segment's angle, to rounding.
void walkLabel(const rt::Text<16>& Label, float Gap, int N, float Size, const float* X, const float* Y,
               std::vector<float>& out) {
  const int n = int(Label.len());
  if (n == 0 || N < 2) return;
  const float step = 0.8f * Size;
  if (!(step > 0) || !(Gap >= 0)) return;
  auto stroke = [&out](float xa, float ya, float xb, float yb) { out.insert(out.end(), {xa, ya, xb, yb}); };
  int placed = 0;      // characters of the current label placed so far
  float along = 0;     // distance of the next place from the start of the current segment
  for (int k = 0; k + 1 < N; ++k) {
    const float dx = X[k + 1] - X[k], dy = Y[k + 1] - Y[k];
    const float len = std::sqrt(dx * dx + dy * dy);
    if (len > 0 && along <= len) {
      const float cellX = dx / len * Size * kCell, cellY = dy / len * Size * kCell;
      while (along <= len) {
        const float px = X[k] + dx * (along / len), py = Y[k] + dy * (along / len);
        common::ForEachStroke(common::gCharSet, px, py, px + cellX, py + cellY,
                              static_cast<unsigned char>(Label[std::size_t(placed)]), stroke);
        ++placed;
        along += step;
        if (placed == n) {
          placed = 0;
          along += Gap;
        }
      }
    }
    along -= len;
  }
}

// The strokes gathered, drawn in one call.
void drawStrokes(std::vector<float>& strokes) {
  if (!strokes.empty()) kit::lines(strokes.data(), int(strokes.size() / 4));
  strokes.clear();
}

}  // namespace

bool NameOnLevel(const rt::Text<16>& Name, bool& AtTop, bool& AtBottom) {
  CommandState& s = cs();
  const AnswerSet& a = A();
  const common::ProjectParams& p = common::gProjectParams;
  s.AboveBench = s.BelowBench = false;
  AtTop = AtBottom = false;
  if (a.SingleLevelView == 0) return true;
  if (!s.PitMode) {
    const int layer = a.CurLevel;
    if (layer < 1 || layer > common::kLayers) return false;
    const std::size_t l = std::size_t(layer);
    const int nt = std::clamp(p.LayerTraceCount[l], 0, common::kLayerNames);
    for (int i = 1; i <= nt; ++i)
      if (Name == p.LayerTraceNames[l][std::size_t(i)]) return true;
    const int nl = std::clamp(p.LayerLocCount[l], 0, common::kLayerNames);
    for (int i = 1; i <= nl; ++i)
      if (Name == p.LayerLocNames[l][std::size_t(i)]) return true;
    return false;
  }
  float e = 0;
  if (!common::TextToReal(Name.view(), e)) return false;
  const int slot = tb().ReadSlot;
  if (slot >= 3 && slot <= 5) e += a.PhaseOffset[std::size_t(slot - 2)];
  // Elevations are compared in single precision: a name of 1250.3 meets the boundary 1250.3
  // of a base elevation of 1100.3 only so.
  auto level = [&](double k) { return float(p.ProjZ0 + k * p.ProjDZ); };
  float top, bottom;
  if (a.LevelLimitsOn == 1) {
    top = level(a.CurLevel + a.LevelsAbove);
    bottom = level(a.CurLevel - a.LevelsBelow - 1);
  } else {
    top = level(a.CurLevel);
    bottom = level(a.CurLevel - 1);
  }
  const bool result = bottom <= e && e <= top;
  AtTop = e == top;
  AtBottom = e == bottom;
  if (e == -9999.0f) return true;
  if (a.LevelLimitsOn == 1) {
    s.AboveBench = e >= level(a.CurLevel);
    s.BelowBench = e < level(a.CurLevel - 1);
  }
  return result;
}

void DrawRotChar(float& X, float& Y, char Char, float Size, float Angle) {
  const float a = Angle / 57.29578f;
  const float x1 = X + std::cos(a) * Size * kCell, y1 = Y + std::sin(a) * Size * kCell;
  DrawStrokeChar(X, Y, x1, y1, Char);
  X = x1;
  Y = y1;
}

void LabelAlong(const rt::Text<16>& Label, float Gap, int N, float Size, const float* X,
                const float* Y) {
  std::vector<float>& strokes = labelStrokes();
  strokes.clear();
  walkLabel(Label, Gap, N, Size, X, Y, strokes);
  drawStrokes(strokes);
}

void DrawClipped(const rt::Text<16>& Label, int Pen, float Size, float Gap, const float* X,
                 const float* Y, int N, float XMin, float XMax, float YMin, float YMax) {
  common::SelectPen(Pen);
  // A label without characters draws nothing along any run (a trace without a name).
  if (N < 2 || Label.len() == 0) return;
  // Every run's labels go into one kit call.
  std::vector<float>& strokes = labelStrokes();
  strokes.clear();
  auto labelRun = [&](const std::vector<float>& x, const std::vector<float>& y) {
    walkLabel(Label, Gap, int(x.size()), Size, x.data(), y.data(), strokes);
  };
  std::vector<float> rx, ry;
  auto code = [&](int i) { return common::OutCode(X[i], Y[i], XMin, XMax, YMin, YMax); };
  if (code(0) == 0) {
    rx.push_back(X[0]);
    ry.push_back(Y[0]);
  }
  for (int k = 0; k + 1 < N; ++k) {
    const int ca = code(k), cb = code(k + 1);
    float xa = X[k], ya = Y[k], xb = X[k + 1], yb = Y[k + 1];
    if (ca == 0 && cb == 0) {
      rx.push_back(xb);
      ry.push_back(yb);
    } else if (ca == 0) {
      if (common::ClipSeg(xa, ya, xb, yb, XMin, XMax, YMin, YMax)) {
        rx.push_back(xb);
        ry.push_back(yb);
      }
      if (rx.size() >= 2) labelRun(rx, ry);
      rx.clear();
      ry.clear();
    } else if (cb == 0) {
      rx.clear();
      ry.clear();
      if (common::ClipSeg(xa, ya, xb, yb, XMin, XMax, YMin, YMax)) {
        rx = {xa, xb};
        ry = {ya, yb};
      } else {
        rx = {X[k + 1]};
        ry = {Y[k + 1]};
      }
    } else if ((ca & cb) == 0) {
      if (common::ClipSeg(xa, ya, xb, yb, XMin, XMax, YMin, YMax)) labelRun({xa, xb}, {ya, yb});
    }
  }
  if (rx.size() >= 2) labelRun(rx, ry);
  drawStrokes(strokes);
}

void DrawXMark(float X, float Y, float Size) {
  const float hw = A().AspectFactor * Size * 0.5f, hh = Size * 0.5f;
  kit::line(X - hw, Y - hh, X + hw, Y + hh);
  kit::line(X - hw, Y + hh, X + hw, Y - hh);
}

void PointSymbol(float X, float Y, float Size, int Kind) {
  // The circle of the symbol table: point k (1..25) every 15 degrees from 0.
  const SymbolPoint* c = &kSymbolTable[kSymbolStart[9] - 1];
  const float w = Size * A().AspectFactor;
  float xs[25], ys[25];
  if (Kind == 1) {
    for (int k = 1; k <= 25; ++k) {
      xs[k - 1] = X + w * c[k].x;
      ys[k - 1] = Y + Size * c[k].y;
    }
    kit::polyline(xs, ys, 25);
    return;
  }
  const int pts[4] = {3, 11, 19, 3};
  for (int i = 0; i < 4; ++i) {
    xs[i] = X + w * c[pts[i]].x;
    ys[i] = Y + Size * c[pts[i]].y;
  }
  kit::polyline(xs, ys, 4);
}

void RubberOn(float X, float Y) {
  CommandState& s = cs();
  s.RubberActive = 1;
  s.RubberX0 = s.RubberX1 = X;
  s.RubberY0 = s.RubberY1 = Y;
  gRubberDrawn = false;  // the new band shows with the next mouse move
}

void RubberOff() {
  CommandState& s = cs();
  if (s.RubberActive != 1) return;
  s.RubberActive = 0;
  kit::setFillStyle(kit::FillOutline);
  common::SelectPen(A().ColorRubberBand);
  kit::setPlotMode('E');
  // Drawn again only when it is on the screen: a band no mouse move has drawn yet would be left
  // behind across the line just digitized.
  if (gRubberDrawn) kit::line(s.RubberX0, s.RubberY0, s.RubberX1, s.RubberY1);
  gRubberDrawn = false;
  kit::setPlotMode('N');
}

namespace {

// The shifts of tie mode, where the tie partners' pairs come into the frame of the edited map.
struct TieShift {
  float dx = 0, dy = 0;
};

TieShift tieShiftOf(bool tie, int type) {
  TieShift t;
  if (!tie) return t;
  const auto& corners = common::gMapRecordBuffer.MapCorners;
  const int bufferType = common::gMapRecordBuffer.MapType;
  const double x0 = common::gProjectParams.ProjX0, y0 = common::gProjectParams.ProjY0;
  const bool section = bufferType >= common::kNorthSouthMirrored && bufferType <= common::kAngledSection;
  if (section) t.dy = float(corners[1][2]);
  switch (type) {
    case common::kNorthSouthMirrored: t.dx = -float(corners[0][1] - y0); break;
    case common::kNorthSouth: t.dx = float(corners[0][1] - y0); break;
    case common::kEastWest: t.dx = float(corners[0][0] - x0); break;
    case common::kEastWestMirrored: t.dx = -float(corners[0][0] - x0); break;
    default: break;
  }
  return t;
}

// A DXF map record's style from its layer in the answer set (pen 0 when no layer matches).
struct DxfLayerStyle {
  rt::Text<32> layer;
  int pen = 0, lineType = 0, label = 0, elev = 0, shown = 0;
};

DxfLayerStyle dxfLayerStyleOf(const common::TraceBuffer& b, const AnswerSet& a) {
  DxfLayerStyle d;
  d.layer = std::string(b.TraceName2.view()) + std::string(b.TraceAttr3.view());
  const int n = std::min(gDxfLayerCount, kDxfLayers);
  for (int i = 1; i <= n; ++i) {
    if (d.layer == a.DxfLayerName[std::size_t(i)]) {
      d.pen = a.DxfLayerColor[std::size_t(i)];
      d.lineType = a.DxfLineType[std::size_t(i)];
      d.label = a.DxfLayerLabel[std::size_t(i)];
      d.shown = a.DxfLayerVisible[std::size_t(i)];
      d.elev = a.DxfTreatAsElev[std::size_t(i)];
    }
  }
  return d;
}

// A location record: its mark (when marked) and its name; true when anything was drawn.
bool drawLocation(const common::TraceBuffer& b, const AnswerSet& a, int LocPen, int type, float h) {
  if (LocPen == -1) return false;
  common::SelectPen(LocPen);
  if (b.TraceNpt >= 5) common::gDisplayShift = {b.TraceX[5], b.TraceY[5]};
  float px = b.TraceX[1], py = b.TraceY[1];
  if (common::MirroredMapType(type)) px = -px;
  if (type == common::kPlanMap) common::PlanToViewTurn()(px, py);
  const bool marked = b.TraceNpt >= 3 && b.TraceY[3] >= 0;
  if (marked) DrawXMark(px, py, a.CharSizeLocation * 0.6f * h / 100.0f);
  const int n = b.TraceNpt >= 3 ? std::clamp(int(b.TraceX[3]), 0, 16) : 0;
  const float c = h * a.CharSizeLocation / 100.0f * kCell;
  for (int i = 0; i < n; ++i) {
    DrawStrokeChar(px, py, px + c, py, b.LocationName[std::size_t(i)]);
    px += c;
  }
  return marked || n > 0;
}

// The trace's points in view coordinates into wx, wy (1..TraceNpt): shifted in tie mode,
// mirrored or turned by the map type, a partner section's distances carried onto this section.
void toViewPoints(const common::TraceBuffer& b, int slot, bool tie, bool pit, int type, TieShift t, float* wx,
                  float* wy) {
  const auto& corners = common::gMapRecordBuffer.MapCorners;
  const int bufferType = common::gMapRecordBuffer.MapType;
  const bool partner = slot != 2 && !pit && bufferType == common::kAngledSection && (slot == 3 || slot == 4);
  const PartnerGeometry& pg = gPartnerGeometry;
  const common::PlanTurn turn = common::PlanToViewTurn();
  if (!tie && !partner) {
    // The map's own frame: each point only mirrored or turned, in a loop of its own.
    const int n = b.TraceNpt;
    const float* x = b.TraceX.data();
    const float* y = b.TraceY.data();
    if (common::MirroredMapType(type)) {
      for (int i = 1; i <= n; ++i) wx[i] = -x[i], wy[i] = y[i];
    } else if (type == common::kPlanMap && turn.on) {
      const double c = turn.cosine, s = turn.sine;
      for (int i = 1; i <= n; ++i) {
        const double px = x[i], py = y[i];
        wx[i] = float(px * c - py * s);
        wy[i] = float(px * s + py * c);
      }
    } else {
      for (int i = 1; i <= n; ++i) wx[i] = x[i], wy[i] = y[i];
    }
    return;
  }
  for (int i = 1; i <= b.TraceNpt; ++i) {
    float x = b.TraceX[std::size_t(i)], y = b.TraceY[std::size_t(i)];
    if (tie) {
      y += t.dy;
      x += t.dx;
    } else if (common::MirroredMapType(type)) {
      x = -x;
    } else if (type == common::kPlanMap) {
      turn(x, y);
    }
    if (partner) {
      // A partner's distance along its own section line becomes the distance along this one.
      const auto& c = slot == 3 ? pg.BackCorners : pg.FrontCorners;  // P2 at 3..5
      const double dirX = slot == 3 ? pg.BackDirX : pg.FrontDirX;
      const double dirY = slot == 3 ? pg.BackDirY : pg.FrontDirY;
      double gx = c[3] + dirX * x, gy = c[4] + dirY * x, gz = 0;
      common::GlobalToLocal(corners[0][0], corners[0][1], corners[0][2], gSession.SectionAngle, gx, gy,
                            gz);
      x = float(gx);
    }
    wx[i] = x;
    wy[i] = y;
  }
}

// The closure mark of a closed trace of the edited map, else its start and end marks.
void drawEndMarks(const AnswerSet& a, int TracePen, const float* wx, const float* wy, int n, float h) {
  const bool erase = TracePen == a.ColorErase;
  if (a.CloseSize > 0 && wx[1] == wx[n] && wy[1] == wy[n]) {
    common::SelectPen(erase ? a.ColorErase : a.ColorHilite);
    const float s = h * a.CloseSize / 100.0f, hw = a.AspectFactor * s * 0.5f;
    kit::setFillStyle(kit::FillSolid);
    kit::rectangle(wx[1] - hw, wy[1] - s * 0.5f, wx[1] + hw, wy[1] + s * 0.5f);
    kit::setFillStyle(kit::FillOutline);
  } else if (a.StartEndSize > 0) {
    common::SelectPen(erase ? a.ColorErase : a.ColorStartEnd);
    const float s = h * a.StartEndSize / 100.0f;
    PointSymbol(wx[1], wy[1], s, 2);
    PointSymbol(wx[n], wy[n], s, 1);
  }
}

// The label along a trace: the elevation shifted by the phase offset on a phase of the pit
// design, the tie name in tie mode, the layer of a DXF record not taken as an elevation, else
// the trace name.
rt::Text<16> labelOf(const rt::Text<16>& name, int slot, bool pit, bool tie, const DxfLayerStyle& dxf,
                     const AnswerSet& a) {
  rt::Text<16> label = name;
  if (pit && slot >= 3 && slot <= 5 && a.PhaseOffset[std::size_t(slot - 2)] != 0) {
    float e = 0;
    if (!common::TextToReal(name.view(), e)) e = 0;
    RealName(label, e + a.PhaseOffset[std::size_t(slot - 2)]);
  } else if (tie) {
    label = cs().TieName;
  } else if (slot == 6 && dxf.elev != 1) {
    label = dxf.layer;
  }
  return label;
}

// Whether a trace's box in map coordinates (of the read slot) lies outside the view, as the test
// of its display box (ViewBox) decides. A turned plan map's display box comes from its corners
// turned in single precision; a box that lies outside the view, or reaches into it, by a margin
// far above the rounding of those turns is decided from its corners turned in double precision,
// without them.
bool outsideView(float xmin, float xmax, float ymin, float ymax, const common::ViewWindow& v) {
  const auto exact = [&] {
    common::ViewBox(xmin, xmax, ymin, ymax);
    if (xmin > xmax) std::swap(xmin, xmax);
    if (ymin > ymax) std::swap(ymin, ymax);
    return xmax < v.ViewXMin || xmin > v.ViewXMax || ymax < v.ViewYMin || ymin > v.ViewYMax;
  };
  const common::TraceBuffer& b = tb();
  const int slot = b.ReadSlot;
  const bool turned = slot >= 1 && slot <= common::kTraceSlots && b.SlotMapType[std::size_t(slot)] == 1 &&
                      common::gProjectParams.ProjRotation != 0;
  const common::PlanTurn turn = turned ? common::PlanToViewTurn() : common::PlanTurn{};
  constexpr float kLarge = 1e30f;
  if (!turn.on || !(std::fabs(xmin) < kLarge && std::fabs(xmax) < kLarge && std::fabs(ymin) < kLarge &&
                    std::fabs(ymax) < kLarge))
    return exact();
  const double sx = common::gDisplayShift.X, sy = common::gDisplayShift.Y;
  double x0 = HUGE_VAL, x1 = -HUGE_VAL, y0 = HUGE_VAL, y1 = -HUGE_VAL;
  for (const auto& [px, py] : {std::pair{xmin, ymin}, {xmin, ymax}, {xmax, ymax}, {xmax, ymin}}) {
    const double x = double(px) * turn.cosine - double(py) * turn.sine + sx;
    const double y = double(px) * turn.sine + double(py) * turn.cosine + sy;
    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  }
  // The single-precision turn (angle, radius, sine and cosine in floats) and the shift are off
  // by a few millionths of the distance from the origin at most.
  const double m = 1e-4 * (std::max(std::fabs(xmin), std::fabs(xmax)) + std::max(std::fabs(ymin), std::fabs(ymax)) +
                           std::fabs(sx) + std::fabs(sy) + 1);
  if (x1 < v.ViewXMin - m || x0 > v.ViewXMax + m || y1 < v.ViewYMin - m || y0 > v.ViewYMax + m) return true;
  if (x1 > v.ViewXMin + m && x0 < v.ViewXMax - m && y1 > v.ViewYMin + m && y0 < v.ViewYMax - m) return false;
  return exact();
}

}  // namespace

// Steps: the record's head and box against the view; its level and points; a DXF record's
// layer style; a location drawn as such; a trace's visibility and pen, its line, marks and
// label.
bool DrawRec(int Rec, int TracePen, int LocPen) {
  common::TraceBuffer& b = tb();
  const AnswerSet& a = A();
  const int slot = b.ReadSlot;
  if (slot < 1 || slot > common::kTraceSlots) return false;
  const int count = b.SlotCount[std::size_t(slot)];
  Rec = std::clamp(Rec, 1, std::max(count, 1));
  b.SlotRec[std::size_t(slot)] = Rec;
  float xmin, xmax, ymin, ymax;
  if (common::ReadTraceHead(xmin, xmax, ymin, ymax) != 0) {
    readErrorBox(slot, count);
    return false;
  }
  const bool tie = cs().TieMode, pit = cs().PitMode;
  const int type = common::gMapGeometry.CurMapType;
  const TieShift shift = tieShiftOf(tie, type);
  if (!tie && common::MirroredMapType(type)) {
    xmin = -xmin;
    xmax = -xmax;
  } else if (tie) {
    xmin += shift.dx, xmax += shift.dx, ymin += shift.dy, ymax += shift.dy;
  }
  if (xmin > xmax) std::swap(xmin, xmax);
  if (ymin > ymax) std::swap(ymin, ymax);
  const rt::Text<16> name = b.TraceName;
  const bool location = name == b.LocationMark || name == b.BarName;
  if (name == b.DeletedName) return false;
  const common::ViewWindow& v = gViewWindow;
  if (!location && outsideView(xmin, xmax, ymin, ymax, v)) return false;

  bool atTop = false, atBottom = false, onLevel = true;
  rt::Text<16> block;
  if (location) {
    if (common::ReadTracePoints(block) != 0) return false;
    if (!NameOnLevel(b.LocationName, atTop, atBottom)) return false;
  } else {
    onLevel = NameOnLevel(name, atTop, atBottom);
    if (!onLevel && slot != 6) return false;
    if (common::ReadTracePoints(block) != 0) return false;
    const bool crest = b.TraceType == "CREST";
    if (atTop && !crest) return false;
    if (atBottom && crest) return false;
  }
  const rt::Text<16> kind = b.TraceType;

  int pen = TracePen;
  DxfLayerStyle dxf;
  if (slot == 6) {
    if (!(kind == "DXF") || gDxfLayerCount < 1) return false;
    dxf = dxfLayerStyleOf(b, a);
    pen = dxf.pen;
    if (pen == 0 || dxf.shown == 0 || (dxf.elev == 1 && !onLevel)) return false;
  }

  const float h = viewHeight();
  if (location) return drawLocation(b, a, LocPen, type, h);

  if (slot == 2) {
    if (kind == "MID" && a.ShowMid == 0) return false;
    if (kind == "CREST" && a.ShowCrest == 0) return false;
    if (kind == "RAMP" && a.ShowRamp == 0) return false;
  }
  if (tie && !(b.TraceAttr3 == cs().TieName) && !(b.TraceAttr4 == cs().TieName)) return false;
  if (slot == 2 && TracePen == a.ColorTrace) {
    if (kind == "MID") pen = a.MidColor;
    else if (kind == "CREST") pen = a.CrestColor;
    else if (kind == "RAMP") pen = a.RampColor;
  }
  common::SelectPen(pen);
  Style style = slot == 6 ? Style{dxf.lineType, dxf.label == 1} : styleOf(slot, kind);
  kit::setLineType(style.lineType - 1);

  const int n = b.TraceNpt;
  float* wx = common::gWorkPoints.WorkX.data();
  float* wy = common::gWorkPoints.WorkY.data();
  toViewPoints(b, slot, tie, pit, type, shift, wx, wy);
  kit::polyline(wx + 1, wy + 1, n);
  if (tie) {
    const float s = a.CloseSize * 0.5f * h / 100.0f;
    for (int i = 1; i <= n; ++i) PointSymbol(wx[i], wy[i], s, 2);
  }
  kit::setLineType(0);
  if (!tie && slot == 2 && n >= 1) drawEndMarks(a, TracePen, wx, wy, n, h);
  if (style.labels) {
    DrawClipped(labelOf(name, slot, pit, tie, dxf, a), pen, a.CharSizeTrace * h / 100.0f,
                float(a.LabelPercent) * h / 100.0f, wx + 1, wy + 1, n, v.ViewXMin, v.ViewXMax, v.ViewYMin,
                v.ViewYMax);
  }
  return true;
}

void InstallDrawHooks() { common::gDataHooks.NameOnLevel = NameOnLevel; }

}  // namespace editor
