#include "pitdesign/install.h"

#include "editor/seams.h"
#include "pitdesign/setexpan.h"

namespace pitdesign {

// The expansion parameters dialog behind the editor's pit design seam.
void InstallPitDesign() { editor::gPitHooks.SETEXPAN = SETEXPAN; }

}  // namespace pitdesign
