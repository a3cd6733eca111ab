#include "pitdesign/install.h"

#include "editor/registry.h"
#include "editor/seams.h"
#include "pitdesign/expand.h"
#include "pitdesign/grabphase.h"
#include "pitdesign/reserve.h"
#include "pitdesign/reservesetup.h"
#include "pitdesign/setexpan.h"
#include "pitdesign/swback.h"
#include "pitdesign/volume.h"

namespace pitdesign {

// The expansion command in the editor's registry (both keywords), its parameters dialog and
// status line and the reserve setup dialog behind the editor's pit design seam; VOLUME,
// GRABPHASE and SWBACK in the registry.
void InstallPitDesign() {
  editor::gPitHooks.ReserveSetup = ReserveSetup;
  editor::gPitHooks.SETEXPAN = SETEXPAN;
  editor::gPitHooks.ExpandStatus = ExpandStatus;
  editor::RegisterCommand("EXPANDUP", [] {
    EXPAND();
    return false;
  });
  editor::RegisterCommand("EXPANDDOWN", [] {
    EXPAND();
    return false;
  });
  editor::RegisterCommand("RESERVE", [] {
    RESERVE();
    return false;
  });
  editor::RegisterCommand("VOLUME", [] {
    VOLUME();
    return false;
  });
  editor::RegisterCommand("GRABPHASE", [] {
    GRABPHASE();
    return false;
  });
  editor::RegisterCommand("SWBACK", [] {
    SWBACK();
    return false;
  });
}

}  // namespace pitdesign
