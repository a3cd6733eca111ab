/*
 * Wraps the kit's hardcopy calls with the programs' shared options file and their error and
 * overwrite boxes. HardcopyOptionsDialog loads the options before the dialog and saves them after
 * it, whatever button closes it. FinishHardcopy hands the kit a question callback. When nothing
 * was written, it tells a refused replacement apart from a failure, so only a failure gets
 * HardcopyFailedBox.
 */
#include "common/hardcopy.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "common/settings.h"
#include "kit/dialog.h"
#include "kit/hardcopy.h"
#include "kit/msgbox.h"
#include "kit/os.h"

namespace common {

bool HardcopyOptionsDialog() {
  const SettingsFile options = SharedSettingsFile("HARDCOPY.ANS", "GEN");
  kit::loadHardcopyOptions(options.Read);
  const bool ok = kit::hardcopyDialog();
  kit::saveHardcopyOptions(options.Write);
  // Success needs both a dialog that ran and exit button 1.
  return ok && kit::dialogInfo(kit::InfoExitButton) == 1;
}

void HardcopyFailedBox(std::string_view title) {
  const kit::HardcopyOptions& o = kit::hardcopyOptions();
  const std::string file = kit::hardcopyErrorFile();
  const std::string what = o.device != kit::DevicePrinter ? "the output file " + file
                           : o.printer.empty()              ? std::string("the default printer")
                                                            : "the printer " + o.printer;
  std::string text = "The print could not be made: " + what + " could not be opened or written.";
  // A file: why, as the system says it, and the folder it was to go into.
  if (o.device != kit::DevicePrinter) {
    const std::string why = kit::hardcopyError();
    if (!why.empty()) text += "\rReason: " + why;
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::absolute(file, ec).parent_path();
    // If the absolute path cannot be formed, the current folder is shown instead.
    text += "\rFolder: " + (ec ? kit::currentFolder() : folder.lexically_normal().string());
  }
  kit::messageBox(kit::BoxOk, kit::IconExclamation, text, title);
}

bool FinishHardcopy(std::string_view title, std::string_view errorTitle) {
  bool kept = false;
  const bool written = kit::finishHardcopy([&](const std::string& file) {
    // Button 2 is the default (No). kept records a refusal, so the failure box is not shown for
    // it.
    kept = kit::messageBox(kit::BoxYesNo, kit::IconExclamation, file + " already exists.\rDo you want to replace it?",
                           title, 2) != kit::AnswerYes;
    return !kept;
  });
  if (!written && !kept) HardcopyFailedBox(errorTitle);
  return written;
}

}  // namespace common
