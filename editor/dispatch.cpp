#include "editor/dispatch.h"

#include <new>
#include <string>

#include "common/ui.h"
#include "editor/audit.h"
#include "editor/commands.h"
#include "editor/registry.h"
#include "kit/msgbox.h"
#include "kit/window.h"

namespace editor {

namespace {

// A command whose work asks for more memory than the system gives (sizes taken from a damaged
// file) ends with a box, as FINISH ends it; the session and its edits go on, where the failed
// allocation would end the program with every edit of the session lost. True: redraw.
bool runCommand(const CommandRoutine& routine) {
  CommandState& cs = gCommandState;
  const std::string name(rt::trimRight(cs.CurCommand.view()));
  try {
    return routine();
  } catch (const std::bad_alloc&) {
    common::ui::Beep();
    kit::messageBox(kit::BoxOk, kit::IconExclamation,
                    name + " needs more memory than the system can give: it is ended, and the session goes on.",
                    "TILK: " + name + " Error", 1);
    cs.CurCommand = "NONE";
    cs.RubberActive = 0;
    gDigitizedPoints.NDig = 0;
    kit::setStatusText(1, kNoCommand);
    return true;
  }
}

}  // namespace

bool DispatchCommand() {
  CommandState& cs = gCommandState;
  if (!CommandCallable(cs.CurCommand.view())) return false;
  // Copied: a routine may register another routine in its place while it runs.
  CommandRoutine routine = *FindCommand(cs.CurCommand.view());
  return runCommand(routine);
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
  runCommand(routine);  // the Redraw of LEVELTRC is not used here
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
