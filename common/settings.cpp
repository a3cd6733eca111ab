/*
 * Maps a program code to its settings folder under the application-data folder. It also chooses
 * between the shared program-data copy of a settings file and the user's own copy. PAppData builds
 * and creates the per-user path through ProductFolder. SharedSettingsFile picks the shared file
 * while it can be written, and otherwise sends writes to the PAppData copy.
 */
#include "common/settings.h"

#include "common/boxes.h"
#include "common/help.h"
#include "common/projectinfo.h"
#include "common/ui.h"
#include "runtime/paths.h"
#include "runtime/text.h"

namespace common {

std::string_view ProductFolder(std::string_view code) {
  std::string_view c = rt::trimRight(code);
  if (c == "QV") return "Braxenhold10";
  if (c == "VK") return "Velkrin10";
  if (c == "QB") return "Quomblet";
  if (c == "QJ") return "Dravik8X";
  if (c == "GEN") return "General";
  return {};
}

void PAppData(std::string_view fileName, std::string& result, std::string_view code, std::size_t maxLen) {
  std::string base = rt::appDataFolder();
  while (!base.empty() && base.back() == '/') base.pop_back();
  result = base;
  std::string_view product = ProductFolder(code);
  if (product.empty()) {
    ERRORBOX("ERROR: bad pgm name passed to PAppData: " + std::string(rt::trimRight(code)));
    // For an unknown code only the application-data folder, with its trailing slashes removed, is
    // left.
    if (result.size() > maxLen) result.resize(maxLen);
    return;
  }
  std::string folder = base + "/VANTEROS/" + std::string(product) + "/";
  // The whole path is made, so that a first run on a fresh account can keep its settings.
  if (!ui::IsFolder(folder)) ui::MakeFolders(folder);
  result = folder + std::string(rt::trimRight(fileName));
  if (result.size() > maxLen) result.resize(maxLen);
}

SettingsFile SharedSettingsFile(std::string_view fileName, std::string_view code) {
  const std::string shared = rt::resolveExisting(PProgData(fileName, code));
  if (rt::canWrite(shared)) return {shared, shared};
  std::string own;
  PAppData(fileName, own, code);
  own = rt::resolveExisting(own);
  // Until the user's copy exists the installed shared file is read, so the first save creates the
  // copy.
  return {rt::pathExists(own) ? own : shared, own};
}

void ProgramFolder(std::string& folder) { folder = rt::programFolder(); }

void CheckMinCurveFlag() { gProjectInfo.MinCurveFlag = rt::pathExists("QV_UseMinCurveFlagFile.FLG"); }

}  // namespace common
