/*
 * Helpers every editing command uses: the error box, slot 2 as the read and write slot, the pick
 * tolerance, the turn between display and map coordinates, and the redraw of picked records.
 */
#include "editing/shared.h"

#include <cmath>

#include "common/mapcoord.h"
#include "common/tracefile.h"
#include "editor/answerset.h"
#include "editor/commands.h"
#include "editor/draw.h"
#include "editor/pick.h"
#include "editor/viewcalls.h"
#include "kit/window.h"

namespace editing {

void ErrorBox(std::string_view Text, std::string_view Title, kit::BoxIcon Icon, bool Beep) {
  if (Beep) WarningBeep();
  kit::messageBox(kit::BoxOkCancel, Icon, Text, Title, 1);
}

void UseEditedMap() {
  common::gTraceBuffer.ReadSlot = 2;
  common::gTraceBuffer.WriteSlot = 2;
}

float PickTolerance() {
  const common::ViewWindow& v = editor::gViewWindow;
  // A view from Y 100 to 500 gives a tolerance of 10; fabs keeps it positive when the Y range is
  // reversed.
  return 0.025f * std::fabs(v.ViewYMax - v.ViewYMin);
}

void ViewToMap(float& X, float& Y) {
  const int type = common::gMapGeometry.CurMapType;
  if (type == 2 || type == 5) X = -X;
  common::ViewToPlan(X, Y);
}

void MapToView(float& X, float& Y) {
  common::PlanToView(X, Y);
  const int type = common::gMapGeometry.CurMapType;
  if (type == 2 || type == 5) X = -X;
}

void RedrawPicked() {
  const int count = common::gTraceBuffer.SlotCount[2];
  // UseEditedMap comes before each draw, since drawing may move the read slot.
  for (int r = 1; r <= count; ++r) {
    if (!editor::IsPicked(r)) continue;
    UseEditedMap();
    editor::DrawRec(r, editor::gAnswerSet.ColorTrace, editor::gAnswerSet.ColorLocation);
  }
}

void EndCommand() {
  kit::setStatusText(1, editor::kNoCommand);
  editor::gCommandState.CurCommand = "NONE";
}

}  // namespace editing
