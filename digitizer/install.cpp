#include "digitizer/install.h"

#include "digitizer/digsetup.h"
#include "digitizer/tablefit.h"
#include "digitizer/tabletfiles.h"
#include "editor/seams.h"

namespace digitizer {

// The tablet's settings, open and poll, the map set-up and the tablet-to-map transform. The
// tablet menus keep the editor's neutral entry until they are built.
void InstallDigitizer() {
  editor::DigitizerHooks& h = editor::gDigitizerHooks;
  h.ReadDigAnswers = ReadDigAnswers;
  h.TabletOpen = TabletOpen;
  h.TabletPoint = TabletPoint;
  h.TabletToMap = TabletToMap;
  h.DIGSETUP = DIGSETUP;
}

}  // namespace digitizer
