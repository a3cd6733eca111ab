/*
 * Maps a program code to its settings folder below the program-data folder, finds and shows help
 * pages there, and trims path prefixes that repeat the current folder or drive. PProgData looks
 * the code up in a small table. HelpPagePath builds DOCS/<topic>.HTM through PProgData and falls
 * back to DOCS/NONE.HTM. HELPEDIT shows whatever HelpPagePath returns, and an empty path means the
 * code was refused.
 */
#include "common/help.h"

#include "common/boxes.h"
#include "kit/window.h"
#include "runtime/paths.h"
#include "runtime/text.h"

namespace common {
namespace {

struct ProductFolder {
  std::string_view code;
  std::string_view folder;
};
constexpr ProductFolder kFolders[] = {
    {"QV", "/VANTEROS/Braxenhold10/"}, {"VK", "/VANTEROS/Velkrin10/"}, {"QB", "/VANTEROS/Quomblet/"},
    {"QJ", "/VANTEROS/Dravik8X/"},     {"GEN", "/VANTEROS/General/"},
};
constexpr std::string_view kGeneralFolder = "/VANTEROS/General/";

bool isSeparator(char c) { return c == '/' || c == '\\'; }
char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// HELPEDIT accepts only the products that have help pages.
bool helpCode(std::string_view code) {
  return rt::textEq(code, "VK") || rt::textEq(code, "QV") || rt::textEq(code, "QB");
}

}  // namespace

void PProgData(std::string_view file, std::string& path, std::string_view code) {
  std::string base = rt::programDataFolder();
  while (!base.empty() && base.back() == '/') base.pop_back();
  std::string_view folder;
  for (const ProductFolder& f : kFolders)
    if (rt::textEq(code, f.code)) folder = f.folder;
  if (folder.empty()) {
    ERRORBOX(std::string("ERROR: bad pgm name passed to PProgData: ") + std::string(code));
    folder = kGeneralFolder;
  }
  path = base + std::string(folder) + std::string(rt::trimRight(file));
}

std::string PProgData(std::string_view file, std::string_view code) {
  std::string path;
  PProgData(file, path, code);
  return path;
}

std::string HelpPagePath(std::string_view topic, std::string_view code) {
  if (!helpCode(code)) {
    ERRORBOX(std::string("Illegal program name passed ot HELPEDIT: ") + std::string(code));
    return "";
  }
  std::string path = PProgData("DOCS/" + std::string(rt::trimRight(topic)) + ".HTM", code);
  if (!rt::pathExists(path)) path = PProgData("DOCS/NONE.HTM", code);
  // Resolves the path case-blind against the files present, so the returned spelling matches the
  // disk.
  return rt::resolveExisting(path);
}

void HELPEDIT(std::string_view topic, std::string_view code) {
  const std::string path = HelpPagePath(topic, code);
  if (path.empty()) return;
  // Not even the fallback page is there: say so rather than show nothing.
  if (!kit::showHelpPage(path, "Help: " + std::string(rt::trimRight(topic))))
    ERRORBOX("ERROR: Help page not found: " + path);
}

void StripCurDir(std::string& path, std::string_view currentFolder) {
  std::string_view folder = rt::trimRight(currentFolder);
  const std::size_t c = folder.size();
  // The folder text must be followed by a separator and then more characters. Example: folder
  // "C:\WORK" and path "C:\WORK\A.DAT" give "A.DAT". A path with a further separator, such as
  // "C:\WORK\SUB\A.DAT", is not shortened here.
  if (c > 0 && path.size() > c + 1 && isSeparator(path[c])) {
    bool same = true;
    for (std::size_t i = 0; i < c && same; ++i) same = upper(path[i]) == upper(folder[i]);
    bool further = false;
    for (std::size_t i = c + 1; i < path.size() && !further; ++i) further = isSeparator(path[i]);
    if (same && !further) path = path.substr(c + 1);
  }
  // A path such as "C:\OTHER\B.DAT" becomes "\OTHER\B.DAT". The path's drive letter is compared
  // without case folding, so only an uppercase letter matches.
  if (path.size() >= 2 && path[1] == ':' && c >= 2 && folder[1] == ':' && path[0] == upper(folder[0]))
    path = path.substr(2);
}

void StripCurDir(std::string& path) { StripCurDir(path, rt::currentFolder()); }

void ExeDirFile(std::string_view file, std::string& path) {
  path = rt::programFolder() + std::string(rt::trimRight(file));
}

}  // namespace common
