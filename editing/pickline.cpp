/*
 * Finds, deletes and snaps records of the edited map for the editing and pit commands. PICKLINE
 * walks the directory of slot 2 from Start and rejects entries by bounding box, name, pick state,
 * level and shown type. It reads the points only of those left and asks firstCrossing for the
 * first segment the line meets. Each hit is drawn highlighted and appended to the shared highlight
 * list. DeleteVK renames a record to the deleted name in place and records it for undo; PointOnSeg
 * works on its arguments alone.
 */
#include "editing/pickline.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>
#include <utility>

#include "common/clip.h"
#include "common/tracefile.h"
#include "editing/passes.h"
#include "editing/undo.h"
#include "editor/answerset.h"
#include "editor/draw.h"
#include "editor/pick.h"
#include "kit/msgbox.h"

namespace editing {

namespace {

using common::tb;

void readErrorBox(int slot, int count) {
  char text[64];
  std::snprintf(text, sizeof text, "INREC Read Error for Pair %3d NUMTRC(IN) %6d", slot, count);
  WarningBeep();
  kit::messageBox(kit::BoxOkCancel, kit::IconQuestion, text, "TILK Error");
}

// The first segment of the trace in the buffer that the line crosses (X negated on mirrored
// maps), with the crossing point; 0 when none.
int firstCrossing(float x1, float y1, float x2, float y2, bool mirrored, float& cx, float& cy) {
  const common::TraceBuffer& b = tb();
  // On mirrored maps the trace's X is negated so it lies in the same frame as the line's ends.
  const float sign = mirrored ? -1.0f : 1.0f;
  // Segment k runs from point k to k + 1, so a trace of one point or none has no segment and gives
  // 0.
  for (int k = 1; k < b.TraceNpt; ++k) {
    const std::size_t i = std::size_t(k);
    if (common::SegIntersect(x1, y1, x2, y2, sign * b.TraceX[i], b.TraceY[i], sign * b.TraceX[i + 1],
                             b.TraceY[i + 1], cx, cy) == 5)
      return k;
  }
  return 0;
}

}  // namespace

bool PICKLINE(float X1, float Y1, float X2, float Y2, int& Start) {
  common::TraceBuffer& b = tb();
  const editor::AnswerSet& a = editor::gAnswerSet;
  editor::HighlightList& h = editor::gHighlightList;
  b.ReadSlot = 2;
  const int n = b.SlotCount[2];
  // Clamping keeps Start in 1 .. n; with n = 0 the upper bound is 1, and the next lines set Start
  // to 0.
  Start = std::clamp(Start, 1, std::max(n, 1));
  if (n <= 0) {
    Start = 0;
    WarningBeep();
    kit::messageBox(kit::BoxOkCancel, kit::IconQuestion,
                    "There are no Items to Pick.  You must enter information\r"
                    "into your file before attempting to pick items.",
                    "TILK Error");
    return false;
  }
  const bool mirrored = MirroredMap();
  // The line's own bounding box, used to skip records whose box cannot meet it.
  const float lx0 = std::min(X1, X2), lx1 = std::max(X1, X2);
  const float ly0 = std::min(Y1, Y2), ly1 = std::max(Y1, Y2);
  bool added = false, full = false;
  for (int r = Start; r <= n; ++r) {
    b.SlotRec[2] = r;
    float xmin, xmax, ymin, ymax;
    if (common::ReadTraceHead(xmin, xmax, ymin, ymax) != 0) {
      readErrorBox(2, n);
      AbandonCommand();
      return false;
    }
    // Negating X on a mirrored map swaps which bound is smaller; for example 10 .. 40 becomes -10
    // .. -40, and the swap below makes it -40 .. -10.
    if (mirrored) {
      xmin = -xmin;
      xmax = -xmax;
    }
    if (xmin > xmax) std::swap(xmin, xmax);
    if (ymin > ymax) std::swap(ymin, ymax);
    // Disjoint boxes mean the line cannot cross the trace, so only the head has been read for it.
    if (xmax < lx0 || xmin > lx1 || ymax < ly0 || ymin > ly1) continue;
    // Deleted records, locations and vertical bars are never added (the reserved names are
    // compared byte for byte: they fill all 16 characters).
    const rt::Text<16> name = b.TraceName;
    const std::string_view raw = name.view();
    if (raw == b.DeletedName.view() || raw == b.LocationMark.view() || raw == b.BarName.view()) continue;
    // Already collected: tested after the box, since the list may hold 1,024 records.
    if (editor::IsPicked(r)) continue;
    bool atTop = false, atBottom = false;
    if (!editor::NameOnLevel(name, atTop, atBottom)) continue;
    rt::Text<16> block;
    // A record whose points cannot be read is skipped without a box, unlike an unreadable head.
    if (common::ReadTracePoints(block) != 0) continue;
    const rt::Text<16> kind = b.TraceType;
    const bool crest = kind == "CREST";
    if (kind == "MID" && a.ShowMid == 0) continue;
    if (crest && a.ShowCrest == 0) continue;
    if (kind == "RAMP" && a.ShowRamp == 0) continue;
    // On the top level only crest lines are taken; on the bottom level only the others.
    if (atTop && !crest) continue;
    if (atBottom && crest) continue;
    float cx = 0, cy = 0;
    const int seg = firstCrossing(X1, Y1, X2, Y2, mirrored, cx, cy);
    if (seg == 0) continue;
    // The limit is tested only for a record that would be added, so a full list ends the scan with
    // a single box.
    if (h.NHilite >= editor::HighlightList::kSize) {
      full = true;
      break;
    }
    editor::DrawRec(r, a.ColorHilite, a.ColorHilite);
    const std::size_t i = std::size_t(++h.NHilite);
    h.HiliteRec[i] = r;
    h.HiliteSeg[i] = seg;
    h.HilitePos[i] = cx;
    h.HiliteAux[i] = cy;
    added = true;
  }
  // The read slot is set again so the caller finds slot 2 after the loop's reads and drawing.
  b.ReadSlot = 2;
  if (full) {
    WarningBeep();
    kit::messageBox(kit::BoxOkCancel, kit::IconQuestion,
                    "Maximum Highlite Limit Exceeded!  You have\r"
                    "attempted to pick too many items in one pass.",
                    "TILK Error");
  } else if (!added) {
    WarningBeep();
    kit::messageBox(kit::BoxOkCancel, kit::IconInformation, "PICKLINE: No additional picks found", "TILK Warning");
  }
  return added;
}

bool DeleteVK(int Rec) {
  common::TraceBuffer& b = tb();
  // The slot comes from the caller's ReadSlot; the rename is written to WriteSlot under the same
  // record number.
  const int slot = b.ReadSlot;
  float xmin, xmax, ymin, ymax;
  b.SlotRec[std::size_t(slot)] = Rec;
  if (slot < 1 || slot > common::kTraceSlots || Rec < 1 || Rec > b.SlotCount[std::size_t(slot)] ||
      common::ReadTraceHead(xmin, xmax, ymin, ymax) != 0) {
    kit::messageBox(kit::BoxOkCancel, kit::IconQuestion, "Unexpected End of File in S/R DeleteVK!",
                    "TILK:DELETEVK Error");
    return false;
  }
  const rt::Text<16> name = b.TraceName;
  if (name == b.DeletedName) return true;  // already deleted: nothing to keep for UNDOIT
  rt::Text<16> block;
  if (common::ReadTracePoints(block) != 0) return false;
  // The old name kept in name is what UndoPush receives; the buffer now carries the deleted name
  // into the write.
  b.TraceName = b.DeletedName;
  b.SlotRec[std::size_t(b.WriteSlot)] = Rec;
  // Locations and vertical bars are written through WriteLocation and never reach the undo list.
  if (IsLocationLike(name.view())) return common::WriteLocation() == 0;
  // Attributes are kept for this one write only, as in WriteRecord.
  b.KeepAttrs = 1;
  const int st = common::WriteTrace();
  b.KeepAttrs = 0;
  if (st != 0) return false;
  UndoPush(Rec, name);
  return true;
}

void PointOnSeg(float& X, float& Y, float X1, float Y1, float X2, float Y2) {
  const float d1 = std::hypot(X - X1, Y - Y1), d2 = std::hypot(X - X2, Y - Y2);
  // The sum is 0 only for a zero-length segment lying at the point, which then goes to the first
  // end. Example: distances 1 and 3 give t = 0.25, a quarter of the way from (X1, Y1).
  if (d1 + d2 > 0) {
    const float t = d1 / (d1 + d2);
    X = X1 + t * (X2 - X1);
    Y = Y1 + t * (Y2 - Y1);
  } else {
    X = X1;
    Y = Y1;
  }
}

}  // namespace editing
