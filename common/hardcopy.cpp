#include "common/hardcopy.h"

#include <string>

#include "common/help.h"
#include "kit/dialog.h"
#include "kit/hardcopy.h"
#include "kit/msgbox.h"

namespace common {

bool HardcopyOptionsDialog() {
  const std::string options = PProgData("HARDCOPY.ANS", "GEN");
  kit::loadHardcopyOptions(options);
  const bool ok = kit::hardcopyDialog();
  kit::saveHardcopyOptions(options);
  return ok && kit::dialogInfo(kit::InfoExitButton) == 1;
}

void HardcopyFailedBox(std::string_view title) {
  kit::messageBox(kit::BoxOk, kit::IconExclamation,
                  "The print could not be made: the printer or the output file could not be opened "
                  "or written.",
                  title);
}

}  // namespace common
