// What the programs' prints share: the hardcopy options dialog with the options file
// "HARDCOPY.ANS" of the General folder (or the user's own copy, when that folder cannot be
// written) loaded before and saved after it, the question before a print replaces a file that is
// no print, and the box shown when the printer or the output file fails.
#pragma once
#include <string_view>

namespace common {

// Loads the options file, shows the kit's options dialog and saves the options again. True when
// the dialog was closed with OK.
bool HardcopyOptionsDialog();
// The warning box after the hardcopy device could not be opened or written; it names the output
// file (with the system's reason and the folder) or the printer.
void HardcopyFailedBox(std::string_view title);
// Ends the hardcopy and writes its files. A file under a page's name that holds no earlier print
// of the device (a file of the project) is replaced only after the question "NAME already exists."
// / "Do you want to replace it?" (box `title`, No the default) is answered Yes; No writes no page. A print that
// could not be written gets HardcopyFailedBox(errorTitle). True when the print was written.
bool FinishHardcopy(std::string_view title, std::string_view errorTitle);

}  // namespace common
