#include "editing/install.h"

#include "editing/tiedb.h"
#include "editor/seams.h"

namespace editing {
namespace {

void openTieDB(int unit, int& error) { error = OpenTieDB(unit); }
void dropDuplicateTies(int unit) { MarkDuplicateTies(unit); }

}  // namespace

// The tie line database behind the editor's start-up and shutdown in tie mode. The editing
// commands follow as they are built.
void InstallEditing() {
  editor::gTieHooks.OpenTieDB = openTieDB;
  editor::gTieHooks.DropDuplicateTies = dropDuplicateTies;
}

}  // namespace editing
