// Settings folders of the products below the program-data folder, help pages, path helpers.
#pragma once
#include <string>
#include <string_view>

namespace common {

// path = program-data folder + the product folder of the program code + file. Codes: "QV"
// Braxenhold10, "VK" Velkrin10, "QB" Quomblet, "QJ" Dravik8X, "GEN" General. Any other code is
// reported and the General folder is used.
void PProgData(std::string_view file, std::string& path, std::string_view code);
std::string PProgData(std::string_view file, std::string_view code);

// Shows the help page DOCS/<topic>.HTM of the product ("VK", "QV" or "QB"), or DOCS/NONE.HTM when
// the topic has no page. Any other code is reported and nothing is shown.
void HELPEDIT(std::string_view topic, std::string_view code);
// The page HELPEDIT shows ("" after the error box for a code without help pages).
std::string HelpPagePath(std::string_view topic, std::string_view code);

// A file directly in the current folder becomes its bare name; otherwise a leading drive letter
// and colon equal to the current folder's drive are removed. The folder comparison is case-blind
// (letters a-z); "/" and "\" both separate folders.
void StripCurDir(std::string& path);
void StripCurDir(std::string& path, std::string_view currentFolder);

// path = the folder of the running program (with its final "/") + file.
void ExeDirFile(std::string_view file, std::string& path);

}  // namespace common
