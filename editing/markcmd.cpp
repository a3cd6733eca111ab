/*
 * Deletes or marks the records collected over one pass of DELETE, MARKCREST, MARKMID, MARKRAMP,
 * UNMARK or ADDDXF. MARKCMD hands each token to PassToken with the pass's Collection. Once that
 * returns true, endPass walks slot 2 in record order and sends every picked record through
 * processRecord. processRecord either deletes the record or checks its name against the bench
 * elevations before MarkRec rewrites its type attribute in place. The prompt lives in gMarkPrompt,
 * so later calls of the same pass show it again without rebuilding it, and any failed record
 * abandons the command.
 */
#include "editing/markcmd.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <string>

#include "common/numtext.h"
#include "common/projectctl.h"
#include "common/tracefile.h"
#include "editing/passes.h"
#include "editing/pickline.h"
#include "editor/answerset.h"
#include "editor/bench.h"
#include "editor/commands.h"
#include "editor/dispatch.h"
#include "editor/draw.h"
#include "editor/pick.h"
#include "kit/msgbox.h"
#include "kit/window.h"

namespace editing {

namespace {

using common::tb;

constexpr std::array<std::string_view, 6> kModes{"DELETE", "MARKCREST", "MARKMID", "MARKRAMP", "UNMARK", "ADDDXF"};

// The prompt of the last pass begun, kept between calls.
rt::Text<128> gMarkPrompt;

bool isMode(std::string_view token) {
  for (std::string_view m : kModes)
    if (rt::textEq(token, m)) return true;
  return false;
}

void buildPrompt(std::string_view mode) {
  editor::AnswerSet& a = editor::gAnswerSet;
  if (rt::textEq(mode, "DELETE"))
    gMarkPrompt = "DELETE: Left-Click one or more features to delete. Right Click=Delete Along Pick Line";
  else if (rt::textEq(mode, "MARKCREST"))
    gMarkPrompt = "MARKCREST: Left-Click one or more polylines to mark as CREST lines.Right Click=Mark Multiple CRESTs Along Pick Line";
  else if (rt::textEq(mode, "MARKMID"))
    gMarkPrompt = "MARKMID: Left-Click one or more polylines to mark as MID lines.Right Click=Mark Multiple MIDs Along Pick Line";
  else if (rt::textEq(mode, "MARKRAMP"))
    gMarkPrompt = "MARKRAMP: Left-Click one or more polylines to mark as RAMP lines.Right Click=Mark Multiple RAMPs Along Pick Line";
  else if (rt::textEq(mode, "UNMARK"))
    gMarkPrompt = "MARKRAMP: Left-Click one or more polylines to unmark as CREST/MID/RAMP lines.Right Click=Unmark Multiple CREST/MID/RAMPs Along Pick Line";
  else {
    // A blank layer is set to "0" in the answer set itself, and that is the value MarkRec later
    // writes.
    if (a.AcadLayer.blank()) a.AcadLayer = "0";
    gMarkPrompt = "ADDDXF: Left-Click one or more polylines to set DXF layer to \"" + a.AcadLayer.str() +
                  "\" Right Click=Set Along Pick Line";
  }
}

void missingBox() {
  kit::messageBox(kit::BoxOkCancel, kit::IconQuestion, "Unexpected End of File in S/R MarkRec!",
                  "TILK:DELETEVK Error");
}

// True when the trace name, read as an elevation, lies on a bench boundary (Half false) or at
// mid-bench (Half true) within 1 percent of a bench. A name that is not a number, a bench height
// of 0 or a bench count beyond the integers never passes.
bool atBenchLevel(const rt::Text<16>& name, bool half) {
  const common::ProjectParams& p = common::gProjectParams;
  float v = 0;
  if (!common::TextToReal(name.view(), v) || p.ProjDZ == 0) return false;
  // With ProjZ0 1000 and ProjDZ 10, name "1030" gives 3.0, a crest; "1025" with Half gives (25 +
  // 5) / 10 = 3.0, a mid-bench, while without Half it gives 2.5 and fails.
  const double bd = (double(v) - p.ProjZ0 + (half ? 0.5 * p.ProjDZ : 0.0)) / p.ProjDZ;
  const float b = float(bd);
  if (!std::isfinite(b) || std::fabs(b) > 2.0e9f) return false;
  return std::fabs(std::round(b) - b) <= 0.01f;
}

// The deletion or marking of one collected record; false when the command must be given up.
bool processRecord(int r, std::string_view mode) {
  const editor::AnswerSet& a = editor::gAnswerSet;
  common::TraceBuffer& b = tb();
  UseEditedMap();
  if (rt::textEq(mode, "DELETE")) {
    editor::DrawRec(r, a.ColorErase, a.ColorErase);
    UseEditedMap();
    return DeleteVK(r);
  }
  // processRecord reads the header through slot 2; MarkRec then reads through ReadSlot and sets
  // its own record number there.
  b.SlotRec[2] = r;
  float xmin, xmax, ymin, ymax;
  if (r > b.SlotCount[2] || common::ReadTraceHead(xmin, xmax, ymin, ymax) != 0) {
    missingBox();
    return false;
  }
  const rt::Text<16> name = b.TraceName;
  // Locations and vertical bars carry no type: they are stored only as locations.
  if (name == b.DeletedName || IsLocationLike(name.view())) {
    editor::DrawRec(r, a.ColorTrace, a.ColorLocation);
    return true;
  }
  const char* type = nullptr;
  const char* refusal = nullptr;
  if (rt::textEq(mode, "MARKMID")) type = "MID", refusal = atBenchLevel(name, true) ? nullptr : "TRACE not at mid bench elevation";
  else if (rt::textEq(mode, "MARKCREST")) type = "CREST", refusal = atBenchLevel(name, false) ? nullptr : "TRACE not at bench crest elevation";
  else if (rt::textEq(mode, "MARKRAMP")) type = "RAMP", refusal = atBenchLevel(name, false) ? nullptr : "TRACE not at bench toe elevation";
  else type = rt::textEq(mode, "UNMARK") ? "UNMARK" : "ADDDXF";
  // A refusal only warns: the record is redrawn unchanged and true keeps the pass going.
  if (refusal) {
    WarningBeep();
    kit::setStatusText(1, refusal);
    editor::DrawRec(r, a.ColorTrace, a.ColorLocation);
    return true;
  }
  editor::DrawRec(r, a.ColorErase, a.ColorErase);
  return MarkRec(r, type);
}

// The end of a pass: every collected record, in record order. False when it was given up.
bool endPass(std::string_view mode) {
  DropPickLine();
  const editor::PickList& p = editor::gPickList;
  if (editor::gHighlightList.NHilite > 0 || p.CurPick > 0) {
    UseEditedMap();
    const int count = tb().SlotCount[2];
    // Records are handled in record order, not pick order, and only those IsPicked reports.
    for (int r = 1; r <= count; ++r) {
      if (!editor::IsPicked(r)) continue;
      if (!processRecord(r, mode)) {
        // The first failure stops the pass; records after it are left untouched.
        AbandonCommand();
        return false;
      }
    }
  }
  ClearPicks();
  return true;
}

}  // namespace

bool MarkRec(int Rec, std::string_view Type) {
  common::TraceBuffer& b = tb();
  const editor::AnswerSet& a = editor::gAnswerSet;
  // The trace is read through ReadSlot and rewritten through WriteSlot at the same record number,
  // so it is replaced rather than appended.
  const int slot = b.ReadSlot;
  b.SlotRec[std::size_t(slot)] = Rec;
  float xmin, xmax, ymin, ymax;
  if (slot < 1 || slot > common::kTraceSlots || Rec < 1 || Rec > b.SlotCount[std::size_t(slot)] ||
      common::ReadTraceHead(xmin, xmax, ymin, ymax) != 0) {
    missingBox();
    return false;
  }
  if (IsLocationLike(b.TraceName.view()) || b.TraceName == b.DeletedName) return true;
  rt::Text<16> block;
  // The points are read so that the rewrite carries them along with the new type.
  if (common::ReadTracePoints(block) != 0) return false;
  int pen = a.ColorTrace;
  if (rt::textEq(Type, "UNMARK")) {
    b.TraceType = "";
  } else if (rt::textEq(Type, "ADDDXF")) {
    const rt::Text<32>& layer = a.AcadLayer;
    b.TraceType = "DXF";
    // A layer name of up to 32 characters is split over two 16-character fields: a 20-character
    // name puts characters 1 to 16 in TraceName2 and 17 to 20 in TraceAttr3, while a name of 16 or
    // fewer leaves TraceAttr3 empty.
    b.TraceName2 = layer.view().substr(0, 16);
    b.TraceAttr3 = layer.len() <= 16 ? std::string_view() : layer.view().substr(16, 16);
  } else {
    b.TraceType = Type;
    if (rt::textEq(Type, "RAMP")) {
      float v = 0;
      if (common::TextToReal(b.TraceName.view(), v))
        editor::RealName(b.TraceName2, float(double(v) + common::gProjectParams.ProjDZ));
      pen = a.RampColor;
    } else {
      pen = rt::textEq(Type, "MID") ? a.MidColor : a.CrestColor;
    }
  }
  b.SlotRec[std::size_t(b.WriteSlot)] = Rec;
  // KeepAttrs is raised only around this write and reset at once, so later writes such as
  // MeshStore's do not inherit it.
  b.KeepAttrs = 1;
  const int st = common::WriteTrace();
  b.KeepAttrs = 0;
  if (st != 0) return false;
  editor::DrawRec(Rec, pen, pen);
  return true;
}

void MARKCMD(std::string_view Mode) {
  editor::CommandState& cs = editor::gCommandState;
  const std::string mode = isMode(Mode) ? std::string(rt::trimRight(Mode)) : "DELETE";
  UseEditedMap();
  // A pass begins with the own keyword; another of the six keywords switches to that command.
  const bool own = cs.InToken == mode;
  if (own) buildPrompt(mode);
  kit::setStatusText(1, gMarkPrompt.trimmed());
  const Collection collect{mode, "attempted to delete too many items in one pass.", "TILK: DELETEVK Error", "DELETE",
                           true};
  // The command ends or switches only when PassToken returns true and endPass processed every
  // record; after an abandon it does neither.
  if (PassToken(collect) && endPass(mode)) editor::EndOrSwitchCommand();
}

}  // namespace editing
