#include "editing/install.h"

#include "editing/closemov.h"
#include "editing/cycledel.h"
#include "editing/extend.h"
#include "editing/flip.h"
#include "editing/join.h"
#include "editing/location.h"
#include "editing/markcmd.h"
#include "editing/mesh.h"
#include "editing/polyline.h"
#include "editing/rename.h"
#include "editing/replace.h"
#include "editing/showdist.h"
#include "editing/split.h"
#include "editing/tiedb.h"
#include "editing/tielines.h"
#include "editing/undo.h"
#include "editor/commands.h"
#include "editor/registry.h"
#include "editor/seams.h"

namespace editing {
namespace {

void openTieDB(int unit, int& error) { error = OpenTieDB(unit); }
void dropDuplicateTies(int unit) { MarkDuplicateTies(unit); }

// A command routine of the registry: the editing commands other than LEVELTRC never ask for a
// redraw.
template <void (*Routine)()>
bool command() {
  Routine();
  return false;
}

bool markCommand() {
  MARKCMD(editor::gCommandState.CurCommand.view());
  return false;
}

}  // namespace

// The editing commands in the editor's registry, the location label and the label-control
// dialog behind the editor's seams, the tie line database behind its start-up and shutdown in
// tie mode, and the tie display in the redraw's overlays.
void InstallEditing() {
  editor::gTieHooks.OpenTieDB = openTieDB;
  editor::gTieHooks.DropDuplicateTies = dropDuplicateTies;
  editor::gTieHooks.DrawTies = DrawTies;
  editor::gEditingHooks.LocationLabel = LocationLabel;
  editor::gEditingHooks.SetLabelControl = SetLabelControl;
  editor::gEditingHooks.SessionStart = ClearUndo;
  editor::RegisterCommand("POLYLINE", command<POLYLINE>);
  editor::RegisterCommand("LOCATION", command<LOCATION>);
  editor::RegisterCommand("RENAMELOC", command<RENAMELOC>);
  editor::RegisterCommand("RENAMEPOLY", command<RENAMEPOLY>);
  editor::RegisterCommand("IDENT", command<IDENTCMD>);
  editor::RegisterCommand("JOINPOLY", command<JOINPOLY>);
  InstallTieCommands();
  for (const char* k : {"DELETE", "MARKCREST", "MARKMID", "MARKRAMP", "UNMARK", "ADDDXF"})
    editor::RegisterCommand(k, markCommand);
  editor::RegisterCommand("CYCLEDEL", command<CYCLEDEL>);
  editor::RegisterCommand("UNDOIT", command<UNDOIT>);
  editor::RegisterCommand("CLOSEMOV", command<CLOSEMOVCMD>);
  editor::RegisterCommand("FLIPPOLY", command<FLIPPOLY>);
  editor::RegisterCommand("SPLIT", command<SPLITCMD>);
  editor::RegisterCommand("SHOWDIST", command<SHOWDIST>);
  editor::RegisterCommand("EXTEND", command<EXTEND>);
  editor::RegisterCommand("REPLACE", command<REPLACE>);
  editor::RegisterCommand("MESH", command<MESH>);
  editor::RegisterCommand("LEVELTRC", [] {
    bool redraw = false;
    LEVELTRC(redraw);
    return redraw;
  });
}

}  // namespace editing
