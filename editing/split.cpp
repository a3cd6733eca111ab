#include "editing/split.h"

#include <algorithm>
#include <cstddef>

#include "common/tracefile.h"
#include "editing/passes.h"
#include "editing/pickline.h"
#include "editor/answerset.h"
#include "editor/commands.h"
#include "editor/dispatch.h"
#include "editor/draw.h"
#include "editor/pick.h"
#include "kit/msgbox.h"
#include "kit/window.h"

namespace editing {

namespace {

using common::tb;

// Writes points from..to of the work copy, with the cut point before (cutFirst) or after them,
// as record rec of slot 2 under name.
int writePiece(int rec, const rt::Text<16>& name, int from, int to, float x, float y, bool cutFirst) {
  common::TraceBuffer& b = tb();
  const common::WorkPoints& w = common::gWorkPoints;
  int m = 0;
  auto put = [&](float px, float py) {
    ++m;
    b.TraceX[std::size_t(m)] = px;
    b.TraceY[std::size_t(m)] = py;
  };
  if (cutFirst) put(x, y);
  for (int i = from; i <= to; ++i) put(w.WorkX[std::size_t(i)], w.WorkY[std::size_t(i)]);
  if (!cutFirst) put(x, y);
  b.TraceNpt = m;
  b.TraceName = name;
  return WriteRecord(rec);
}

// True when record rec of slot 2 is live and a polyline.
bool livePolyline(int rec) {
  common::TraceBuffer& b = tb();
  UseEditedMap();
  if (rec < 1 || rec > b.SlotCount[2]) return false;
  b.SlotRec[2] = rec;
  float xmin, xmax, ymin, ymax;
  if (common::ReadTraceHead(xmin, xmax, ymin, ymax) != 0) return false;
  return !(b.TraceName == b.DeletedName) && !IsLocationLike(b.TraceName.view());
}

void splitOne(int rec, float x, float y, int seg) {
  const editor::AnswerSet& a = editor::gAnswerSet;
  // A record already split (collected twice) is passed over, as is anything but a live
  // polyline; a missing one gets SPLIT's message.
  if (rec >= 1 && rec <= tb().SlotCount[2] && !livePolyline(rec)) return;
  UseEditedMap();
  editor::DrawRec(rec, a.ColorErase, a.ColorErase);
  if (MirroredMap()) x = -x;
  if (SPLIT(rec, x, y, seg)) {
    const int n = tb().SlotCount[2];
    UseEditedMap();
    editor::DrawRec(n - 1, a.ColorTrace, a.ColorLocation);
    editor::DrawRec(n, a.ColorTrace, a.ColorLocation);
  }
}

}  // namespace

bool SPLIT(int Rec, float X, float Y, int Seg) {
  common::TraceBuffer& b = tb();
  common::WorkPoints& w = common::gWorkPoints;
  const editor::AnswerSet& a = editor::gAnswerSet;
  UseEditedMap();
  b.SlotRec[2] = Rec;
  float xmin, xmax, ymin, ymax;
  if (Rec < 1 || Rec > b.SlotCount[2] || common::ReadTraceHead(xmin, xmax, ymin, ymax) != 0) {
    kit::messageBox(kit::BoxOkCancel, kit::IconQuestion, "Unexpected End of File in S/R SPLIT!", "TILK:SPLIT Error");
    return false;
  }
  if (b.TraceName == b.DeletedName || IsLocationLike(b.TraceName.view())) return false;
  rt::Text<16> block;
  if (common::ReadTracePoints(block) != 0) return false;
  const int n = b.TraceNpt;
  if (b.TraceType == "RAMP" || n < 2) {
    editor::DrawRec(Rec, a.ColorTrace, a.ColorLocation);
    return false;
  }
  const rt::Text<16> name = b.TraceName;
  TraceToWork();
  b.TraceName = b.DeletedName;
  if (WriteRecord(Rec) != 0) return false;
  const int k = std::clamp(Seg, 1, n - 1);
  PointOnSeg(X, Y, w.WorkX[std::size_t(k)], w.WorkY[std::size_t(k)], w.WorkX[std::size_t(k + 1)], w.WorkY[std::size_t(k + 1)]);
  const int second = b.SlotCount[2] + 1;
  bool ok = writePiece(second, name, k + 1, n, X, Y, true) == 0;
  if (ok && writePiece(b.SlotCount[2] + 1, name, 1, k, X, Y, false) != 0) {
    // Only one piece made it: it goes, and the whole trace comes back.
    RestoreRecord(second, b.DeletedName);
    ok = false;
  }
  if (!ok) RestoreRecord(Rec, name);  // the whole trace comes back under its name
  return ok;
}

void SPLITCMD() {
  UseEditedMap();
  kit::setStatusText(1, "SPLIT: Left-Click one or more Polylines to split. Right Click=Multiple Splits Along Line");
  static const Collection kCollect{"SPLIT", "attempted to edit too many items in one pass.", "TILK: SPLIT Error",
                                   "SPLIT"};
  if (!PassToken(kCollect)) return;
  DropPickLine();
  const editor::PickList& p = editor::gPickList;
  const editor::HighlightList& h = editor::gHighlightList;
  if (p.NPick > 0 && p.CurPick > 0) {
    const std::size_t c = std::size_t(p.CurPick);
    splitOne(p.PickRec[c], p.PickX[c], p.PickY[c], p.PickSeg[c]);
  }
  for (int i = 1; i <= h.NHilite; ++i) {
    const std::size_t k = std::size_t(i);
    splitOne(h.HiliteRec[k], h.HilitePos[k], h.HiliteAux[k], h.HiliteSeg[k]);
  }
  ClearPicks();
  editor::EndOrSwitchCommand();
}

}  // namespace editing
