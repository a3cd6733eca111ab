// What the programs' prints share: the hardcopy options dialog with the options file
// "HARDCOPY.ANS" of the General folder (or the user's own copy, when that folder cannot be
// written) loaded before and saved after it, and the box shown when the printer or the output
// file fails.
#pragma once
#include <string_view>

namespace common {

// Loads the options file, shows the kit's options dialog and saves the options again. True when
// the dialog was closed with OK.
bool HardcopyOptionsDialog();
// The warning box after the hardcopy device could not be opened or written; it names the output
// file (with the system's reason and the folder) or the printer.
void HardcopyFailedBox(std::string_view title);

}  // namespace common
