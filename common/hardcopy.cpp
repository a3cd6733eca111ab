#include "common/hardcopy.h"

#include <string>

#include "common/settings.h"
#include "kit/dialog.h"
#include "kit/hardcopy.h"
#include "kit/msgbox.h"

namespace common {

bool HardcopyOptionsDialog() {
  const SettingsFile options = SharedSettingsFile("HARDCOPY.ANS", "GEN");
  kit::loadHardcopyOptions(options.Read);
  const bool ok = kit::hardcopyDialog();
  kit::saveHardcopyOptions(options.Write);
  return ok && kit::dialogInfo(kit::InfoExitButton) == 1;
}

void HardcopyFailedBox(std::string_view title) {
  const kit::HardcopyOptions& o = kit::hardcopyOptions();
  const std::string what = o.device != kit::DevicePrinter ? "the output file " + o.file
                           : o.printer.empty()              ? std::string("the default printer")
                                                            : "the printer " + o.printer;
  kit::messageBox(kit::BoxOk, kit::IconExclamation,
                  "The print could not be made: " + what + " could not be opened or written.", title);
}

}  // namespace common
