#include "digitizer/install.h"

#include "digitizer/blocks.h"
#include "digitizer/digsetup.h"
#include "digitizer/initmenu.h"
#include "digitizer/tablefit.h"
#include "digitizer/tabletfiles.h"
#include "editor/seams.h"

namespace digitizer {

// The tablet's settings, open and poll, the tablet menus, the map set-up and the tablet-to-map
// transform.
void InstallDigitizer() {
  editor::DigitizerHooks& h = editor::gDigitizerHooks;
  h.ReadDigAnswers = ReadDigAnswers;
  h.TabletOpen = TabletOpen;
  h.TabletPoint = TabletPoint;
  h.TabletToMap = TabletToMap;
  h.TableFitted = TableFitted;
  h.ForgetTableFit = ForgetTableFit;
  h.DIGSETUP = DIGSETUP;
  h.INITMENU = INITMENU;
  h.TabletMenu = TabletMenu;
  h.TabletMenuCommand = TabletMenuCommand;
  h.PuckButton = PuckButton;
}

}  // namespace digitizer
