/*
 * Reverses the point order of picked polylines. FLIPPOLY collects picks through PassToken, and
 * once PassToken lets the token through it hands each picked record of slot 2 to FlipRec. FlipRec
 * erases the drawing, rereads the record, reverses it in place and writes it back under its own
 * number. A failed FlipRec abandons the command, and records flipped before it stay flipped.
 */
#include "editing/flip.h"

#include <cstddef>
#include <utility>

#include "common/tracefile.h"
#include "editing/passes.h"
#include "editor/answerset.h"
#include "editor/commands.h"
#include "editor/dispatch.h"
#include "editor/draw.h"
#include "editor/pick.h"
#include "kit/msgbox.h"
#include "kit/window.h"

namespace editing {

bool FlipRec(int Rec) {
  common::TraceBuffer& b = common::gTraceBuffer;
  const editor::AnswerSet& a = editor::gAnswerSet;
  UseEditedMap();
  editor::DrawRec(Rec, a.ColorErase, a.ColorErase);
  UseEditedMap();
  b.SlotRec[2] = Rec;
  float xmin, xmax, ymin, ymax;
  // The number is checked before the read, so a record outside slot 2 fails without reading.
  if (Rec < 1 || Rec > b.SlotCount[2] || common::ReadTraceHead(xmin, xmax, ymin, ymax) != 0) {
    kit::messageBox(kit::BoxOkCancel, kit::IconQuestion, "Unexpected End of File in S/R FlipRec!", "TILK:FLIPPOLY Error");
    return false;
  }
  if (IsLocationLike(b.TraceName.view())) {
    kit::messageBox(kit::BoxOkCancel, kit::IconQuestion, "System Error: Flip Routine Received Location!",
                    "TILK:FLIPPOLY Error");
    editor::DrawRec(Rec, a.ColorTrace, a.ColorLocation);
    // A location is refused without ending the command.
    return true;
  }
  if (b.TraceName == b.DeletedName) return true;
  rt::Text<16> block;
  if (common::ReadTracePoints(block) != 0) return false;
  const int n = b.TraceNpt;
  // Swaps from both ends toward the middle: with 4 points (1,4) and (2,3) swap; with 5 the middle
  // point stays.
  for (int i = 1, j = n; i < j; ++i, --j) {
    std::swap(b.TraceX[std::size_t(i)], b.TraceX[std::size_t(j)]);
    std::swap(b.TraceY[std::size_t(i)], b.TraceY[std::size_t(j)]);
  }
  // An empty other side would make the ramp a deleted record: its name stays.
  if (b.TraceType == "RAMP" && !(b.TraceName2.view() == b.DeletedName.view())) std::swap(b.TraceName, b.TraceName2);
  if (WriteRecord(Rec) != 0) return false;
  editor::DrawRec(Rec, a.ColorTrace, a.ColorLocation);
  return true;
}

void FLIPPOLY() {
  UseEditedMap();
  kit::setStatusText(1, "FLIPPOLY: Left-Click one or more polylines to flip. Right Click=Flip Along Line");
  static const Collection kCollect{"FLIPPOLY", "attempted to delete too many items in one pass.",
                                   "TILK: FLIPPOLY Error", "FLIPPOLY"};
  if (!PassToken(kCollect)) return;
  DropPickLine();
  if (editor::gHighlightList.NHilite > 0 || editor::gPickList.CurPick > 0) {
    UseEditedMap();
    const int count = common::gTraceBuffer.SlotCount[2];
    // Each record number is visited once, so each picked record is flipped once.
    for (int r = 1; r <= count; ++r) {
      if (editor::IsPicked(r) && !FlipRec(r)) {
        AbandonCommand();
        return;
      }
    }
  }
  ClearPicks();
  editor::EndOrSwitchCommand();
}

}  // namespace editing
