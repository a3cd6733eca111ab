// Settings folders and the min-curve flag file, shared by DELVOR and MIRRANE; the shared
// settings files that the programs write.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace common {

// The path of a per-user settings file: the application-data folder, "/VANTEROS/", the folder
// of the program code ("QV", "VK", "QB", "QJ", "GEN"; trailing blanks ignored) and the file
// name. The folder path is created when missing. An unknown code is reported in the error box
// and leaves only the application-data folder in the result. The result is cut at maxLen.
void PAppData(std::string_view fileName, std::string& result, std::string_view code,
              std::size_t maxLen = 260);
// A settings file of the program-data folder that a program also writes (code as for
// PProgData): Read is the file to load, Write the file to save. Both are the shared file (found
// case-blind) while it can be written there. When it cannot (the programs installed where their
// share folder is read-only), the user's own copy in the per-user settings folder (PAppData)
// takes its place: it is written there, and read from there once it exists, else the shared file
// as installed is read.
struct SettingsFile {
  std::string Read, Write;
};
SettingsFile SharedSettingsFile(std::string_view fileName, std::string_view code);
// The settings folder name of a program code ("Braxenhold10" for "QV"); "" when unknown.
std::string_view ProductFolder(std::string_view code);
// The folder of the running program, with its final separator.
void ProgramFolder(std::string& folder);
// Sets MinCurveFlag of the project information: "QV_UseMinCurveFlagFile.FLG" in the current folder.
void CheckMinCurveFlag();

}  // namespace common
