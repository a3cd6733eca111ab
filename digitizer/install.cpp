#include "digitizer/install.h"

#include "digitizer/tablefit.h"
#include "digitizer/tabletfiles.h"
#include "editor/seams.h"

namespace digitizer {

// The tablet's settings, open and poll, and the tablet-to-map transform. The map set-up and the
// tablet menus keep the editor's neutral entries until they are built.
void InstallDigitizer() {
  editor::DigitizerHooks& h = editor::gDigitizerHooks;
  h.ReadDigAnswers = ReadDigAnswers;
  h.TabletOpen = TabletOpen;
  h.TabletPoint = TabletPoint;
  h.TabletToMap = TabletToMap;
}

}  // namespace digitizer
