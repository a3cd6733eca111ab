/*
 * Handles bench moves, the layer-done tests of the redraw and the status-bar cursor read-out, all
 * working on the shared answer set through A() together with gRedrawState, gCommandState and the
 * project parameters. A bench move changes CurLevel, moves the trace name to that bench, and then
 * refreshes the read-out with a kNoPosition event, so only the elevation and level parts are
 * rewritten. Each done test returns true as soon as its layer is hidden or its drawing has passed
 * its last record.
 */
#include "editor/bench.h"

#include <cmath>
#include <string>

#include "common/clip.h"
#include "common/mapcoord.h"
#include "common/numtext.h"
#include "common/projectctl.h"
#include "common/tracefile.h"
#include "common/ui.h"
#include "editor/answerset.h"
#include "editor/audit.h"
#include "editor/commands.h"
#include "editor/redraw.h"
#include "editor/phases.h"
#include "editor/sectionorder.h"
#include "editor/mainprogram.h"
#include "kit/msgbox.h"
#include "kit/window.h"
#include "runtime/fmt.h"

namespace editor {

namespace {

// The value written with a format, without the blanks around it.
std::string numberText(const rt::Text<12>& fmt, double value) {
  std::string s = rt::format(fmt.trimmed(), {value});
  // A text of blanks only gives an empty string.
  std::size_t b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b);
}

bool slotDrawn(int slot) {
  // A slot counts as drawn once its redraw record number has passed the slot's record count.
  return gRedrawState.RedrawRec[std::size_t(slot)] > common::gTraceBuffer.SlotCount[std::size_t(slot)];
}

// Only maps 1..2000 have neighbours; any other map gives -1, which the done tests treat as having
// no neighbour.
int backMapOf(int map) { return map >= 1 && map <= 2000 ? gMapNeighbours.BackMap[std::size_t(map)] : -1; }
int frontMapOf(int map) { return map >= 1 && map <= 2000 ? gMapNeighbours.FrontMap[std::size_t(map)] : -1; }

void benchMove(bool& Changed, int step) {
  // Outside pit design or the single-level view, the call beeps and leaves both the bench and the
  // trace name alone.
  if (!gCommandState.PitMode || A().SingleLevelView == 0) {
    Changed = false;
    common::ui::Beep();
    return;
  }
  A().CurLevel += step;
  Changed = true;
  // At either limit the level is held at 1 or ProjNZ and Changed is reported false, although the
  // trace name is still rewritten below.
  if (A().CurLevel > common::gProjectParams.ProjNZ) {
    A().CurLevel = common::gProjectParams.ProjNZ;
    Changed = false;
    common::ui::Beep();
  } else if (A().CurLevel < 1) {
    A().CurLevel = 1;
    Changed = false;
    common::ui::Beep();
  }
  BenchTraceName();
  kit::Event e;
  e.kind = kNoPosition;
  CursorReadout(e);
}

}  // namespace

void RealName(rt::Text<16>& Name, float Value) {
  std::string s = rt::format(common::rfmt(Value).trimmed(), {Value});
  std::size_t b = s.find_first_not_of(' ');
  Name = b == std::string::npos ? std::string() : s.substr(b);
}

void BenchTraceName() {
  const double z0 = common::gProjectParams.ProjZ0, dz = common::gProjectParams.ProjDZ;
  float e = float(z0);
  // A name that is not a number counts as the base elevation z0.
  if (!common::TextToReal(A().CurTraceName.view(), e)) e = float(z0);
  // The height within the bench in double: in single precision 105.3 on bench 12 of 10 m
  // benches would come out as 115.297.
  const double r = std::fmod(dz * 10000.0 + (double(e) - z0), dz);
  // With z0 = 100 and dz = 10, the name 125.3 gives r = fmod(100000 + 25.3, 10) = 5.3, so on level
  // 5 it becomes 5.3 + 40 + 100 = 145.3. The dz × 10000 term keeps the dividend positive for names
  // below z0 (95 gives 99995, and r = 5).
  const double moved = r + (A().CurLevel - 1) * dz + z0;
  RealName(A().CurTraceName, float(moved));
}

void BenchUp(bool& Changed) { benchMove(Changed, +1); }
void BenchDown(bool& Changed) { benchMove(Changed, -1); }

bool PhaseDone(int Code) {
  // Any code outside 0..3 ends the program with status 1.
  if (Code < 0 || Code > 3) {
    kit::messageBox(kit::BoxOk, kit::IconStop, "Illegal Phase Code in Function PhaseDone", "TILK Error");
    StopTilk(1);
  }
  if (Code == 0) return slotDrawn(2);
  // Codes 1..3 map to slots 3..5; code 0 has already been handled with slot 2.
  const int slot = Code + 2;
  if (!gCommandState.PitMode) {
    // Only the sections behind (1) and in front (2) are drawn outside pit design, and only at
    // one level each way: a slot that the redraw would not draw counts as done.
    if (A().LevelLimitsOn != 1) return true;
    if (Code == 1 && (A().LevelsBelow != 1 || backMapOf(A().CurMap) < 1)) return true;
    if (Code == 2 && (A().LevelsAbove != 1 || frontMapOf(A().CurMap) < 1)) return true;
    if (Code == 3) return true;
    return slotDrawn(slot);
  }
  // Indexed by Code; entry 0 is never read because code 0 has already returned.
  const int show[4] = {0, A().ShowPhase1, A().ShowPhase2, A().ShowPhase3};
  if (A().ShowPhases == 1 && show[Code] == 1) return slotDrawn(slot);
  return true;
}

// Done when grade blocks are hidden or the row is past the last grade row.
bool GradeRowsDone(int Row) { return A().ShowGradeBlocks == 0 || Row > gRedrawState.GradeRowCount; }

bool PlotPointsDone() {
  const RedrawState& r = gRedrawState;
  return A().ShowPlot == 0 || r.PlotPointNext > r.PlotPointEnd;
}

bool PlotHeadersDone() {
  const RedrawState& r = gRedrawState;
  // A header end of 0 means there are no headers, so they count as done.
  return A().ShowPlot == 0 || r.PlotHeaderEnd == 0 || r.PlotHeaderNext > r.PlotHeaderEnd;
}

bool SlotPending() {
  // True outside pit design, when the DXF display is off or unset, or once slot 6 has been drawn.
  return !gCommandState.PitMode || A().ShowDXF == 0 || A().DxfMapSet == 0 || slotDrawn(6);
}

std::string BlockIndexText(double loc, double size) {
  if (size == 0) return "---";
  // For example, loc = 25 with size = 10 gives trunc(3.5) = 3, written as "  3"; loc = -5 gives 0.
  // A NaN also fails the range test below.
  const double v = std::trunc(loc / size + 1.0);
  // Views reach 1.0E15: an index beyond the shown range is never converted to an integer.
  if (!(v >= -99.0 && v <= 999.0)) return "---";
  return rt::format("(I3)", {int(v)});
}

void CursorReadout(const kit::Event& Event) {
  const common::MapGeometry& g = common::gMapGeometry;
  const common::ProjectParams& p = common::gProjectParams;
  const bool position = Event.kind != kNoPosition;
  const float px = float(Event.ux), py = float(Event.uy);
  double east = 0, north = 0, z = 0, xl = 0, yl = 0, zl = 0;
  const int type = g.CurMapType;
  // Plan map: view units offset by MapEnd1 give local x and y, which are then turned into world
  // coordinates. The elevation comes from the map end outside pit design and from CurLevel inside
  // it.
  if (type == 1) {
    double x = double(px) + g.MapEnd1[0], y = double(py) + g.MapEnd1[1];
    xl = x;
    yl = y;
    if (!gCommandState.PitMode) {
      z = g.MapEnd1[2];
      zl = g.MapEnd1[2] - p.ProjZ0;
    } else {
      zl = (A().CurLevel - 1) * p.ProjDZ;
      z = p.ProjZ0 + zl;
    }
    double zz = 0;
    common::LocalToGlobal(p.ProjX0, p.ProjY0, 0, p.ProjRotation, x, y, zz);
    east = x;
    north = y;
  } else if (type >= 2 && type <= 6) {
    switch (type) {
      case 2: east = g.MapEnd1[0], north = common::XGLOBAL(-px, type); break;
      case 3: east = g.MapEnd1[0], north = common::XGLOBAL(px, type); break;
      case 4: east = common::XGLOBAL(px, type), north = g.MapEnd1[1]; break;
      case 5: east = common::XGLOBAL(-px, type), north = g.MapEnd1[1]; break;
      default: {
        double ux = g.MapEnd2[0] - g.MapEnd1[0], uy = g.MapEnd2[1] - g.MapEnd1[1];
        const double len = std::hypot(ux, uy);
        if (len > 0) ux /= len, uy /= len;
        else ux = uy = 0;
        east = g.MapEnd1[0] + ux * px;
        north = g.MapEnd1[1] + uy * px;
      }
    }
    z = py;
    xl = east, yl = north, zl = z;
    // The world point is turned back to local coordinates only for the block indexes. Map types
    // outside 1..6 leave every value at 0.
    common::GlobalToLocal(p.ProjX0, p.ProjY0, p.ProjZ0, float(p.ProjRotation), xl, yl, zl);
  }
  if (position) {
    gCursorWorld.X = east;
    gCursorWorld.Y = north;
    kit::setStatusText(2, "x:" + numberText(common::rfmtdbl(east), east));
    kit::setStatusText(3, "y:" + numberText(common::rfmtdbl(north), north));
  }
  // The format is chosen for 100 × z, but the value written is z itself.
  kit::setStatusText(4, "z:" + numberText(common::rfmt(float(100.0 * z)), z));
  if (position) {
    kit::setStatusText(6, "C:" + BlockIndexText(xl, p.ProjDX));
    kit::setStatusText(7, "R:" + BlockIndexText(yl, p.ProjDY));
  }
  kit::setStatusText(5, "L: " + BlockIndexText(zl, p.ProjDZ));
}

}  // namespace editor
