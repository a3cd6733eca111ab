#include "editing/install.h"

#include "editing/join.h"
#include "editing/location.h"
#include "editing/polyline.h"
#include "editing/rename.h"
#include "editing/tiedb.h"
#include "editing/tielines.h"
#include "editor/registry.h"
#include "editor/seams.h"

namespace editing {
namespace {

void openTieDB(int unit, int& error) { error = OpenTieDB(unit); }
void dropDuplicateTies(int unit) { MarkDuplicateTies(unit); }

// A command routine of the registry: the editing commands never ask for a redraw.
template <void (*Routine)()>
bool command() {
  Routine();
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
  editor::RegisterCommand("POLYLINE", command<POLYLINE>);
  editor::RegisterCommand("LOCATION", command<LOCATION>);
  editor::RegisterCommand("RENAMELOC", command<RENAMELOC>);
  editor::RegisterCommand("RENAMEPOLY", command<RENAMEPOLY>);
  editor::RegisterCommand("IDENT", command<IDENTCMD>);
  editor::RegisterCommand("JOINPOLY", command<JOINPOLY>);
  InstallTieCommands();
}

}  // namespace editing
