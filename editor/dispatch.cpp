#include "editor/dispatch.h"

#include <string>

#include "common/ui.h"
#include "editor/audit.h"
#include "editor/commands.h"
#include "editor/registry.h"
#include "kit/msgbox.h"
#include "kit/window.h"

namespace editor {

bool DispatchCommand() {
  CommandState& cs = gCommandState;
  if (!CommandCallable(cs.CurCommand.view())) return false;
  // Copied: a routine may register another routine in its place while it runs.
  CommandRoutine routine = *FindCommand(cs.CurCommand.view());
  return routine();
}

bool HandleToken() {
  CommandState& cs = gCommandState;
  AuditEcho(cs.InToken.view());
  const bool idle = cs.CurCommand == "NONE";
  if (cs.InToken == "XYPOINT" && idle) common::ui::Beep();  // a click with no command
  if (idle && !(cs.InToken == "XYPOINT") && IsCommand(cs.InToken.view())) {
    // A command whose routine is missing is not taken up: it could never be finished, and a
    // running command refuses every way of leaving the session.
    if (HasDispatchRow(cs.InToken.view()) && !CommandCallable(cs.InToken.view())) common::ui::Beep();
    else cs.CurCommand = cs.InToken;
  }
  bool redraw = DispatchCommand();
  RightClickToken();
  return redraw;
}

void RedoCommand() {
  CommandState& cs = gCommandState;
  std::string_view cur = rt::trimRight(cs.CurCommand.view());
  if (!HasDispatchRow(cur)) return;
  if (!CommandCallable(cur)) {
    cs.CurCommand = "NONE";
    kit::setStatusText(1, kNoCommand);
    return;
  }
  // The zoom starts with its first corner: only its prompt is shown now.
  if (cur == "ZOOMDISP" || cur == "ZOOMDISPRC") {
    kit::setStatusText(1, "ZOOMDISP: Digitize Lower Left Corner");
    return;
  }
  if (cur == "LEVELTRC")
    kit::setStatusText(1, "LEVELTRC: Pick on Trace.  New Bench will be set to this level.Right Click=New Pick");
  CommandRoutine routine = *FindCommand(cur);
  routine();  // the Redraw of LEVELTRC is not used here
}

void RightClickToken() {
  CommandState& cs = gCommandState;
  const int n = gDigitizedPoints.NDig;
  const Token& c = cs.CurCommand;
  const char* next = nullptr;
  if (c == "CLOSEMOV" || c == "DELETE" || c == "FLIPPOLY" || c == "SPLIT" || c == "VOLUME" || c == "RESERVE")
    next = "XYPOINTRC";
  else if (c == "SHOWDIST") next = "CANCEL";
  else if (c == "EXTEND" || c == "REPLACE") next = n > 0 ? "END" : "NEWPICK";
  else if (c == "UNDOIT" || c == "IDENT" || c == "SWBACK" || c == "JOINPOLY") next = "NEWPICK";
  else if (c == "LOCATION" || c == "RENAMELOC") next = "RIGHTCLICKMENU";
  else if (c == "MESH") next = "MESH";
  else if (c == "RENAMEPOLY") next = cs.PitMode ? "TRACEUP" : "RIGHTCLICKMENU";
  else if (c == "POLYLINE") next = cs.PitMode ? "CLOSE" : "END";
  if (next) cs.NextToken = next;
}

void EndOrSwitchCommand() {
  CommandState& cs = gCommandState;
  if (cs.InToken == "FINISH") {
    kit::setStatusText(1, kNoCommand);
    cs.CurCommand = "NONE";
    return;
  }
  kit::setStatusText(1, cs.InToken.trimmed());
  cs.CurCommand = cs.InToken;
  RedoCommand();
}

void RefuseToken(std::string_view name, std::string_view allowed) {
  common::ui::Beep();
  std::string text = "Illegal Command in " + std::string(name) + ".  " + std::string(allowed);
  kit::messageBox(kit::BoxOkCancel, kit::IconQuestion, text, "TILK: " + std::string(name) + " Error", 1);
}

}  // namespace editor
