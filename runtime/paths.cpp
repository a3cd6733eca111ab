/*
 * Maps file names in the stored programs' style (backslashes, any letter case, "NUL") onto this
 * system's paths, and finds the program, data, configuration and current folders. resolveExisting
 * is the core: pathExists, canWrite and causeIn all work on the path it resolves. A name that
 * differs from the file on disk only in case or slashes therefore still finds that file.
 */
#include "runtime/paths.h"

#include <dirent.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "runtime/openfile.h"
#include "runtime/text.h"

namespace fs = std::filesystem;

namespace rt {

std::string toSlashes(std::string_view path) {
  std::string s(path);
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

namespace {

bool sameBlind(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

bool exists(const std::string& p) {
  std::error_code ec;
  return fs::exists(fs::path(p), ec);
}

// The entry of dir whose name matches name case-blind ("" when none). The names are compared as
// the folder lists them, without a path made of each.
std::string matchIn(const std::string& dir, std::string_view name) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return {};
  std::string found;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view n(e->d_name);
    if (n == "." || n == "..") continue;
    // An exact match ends the search; otherwise the first case-blind match in listing order is
    // kept.
    if (n == name) {
      found = n;
      break;
    }
    if (found.empty() && sameBlind(n, name)) found = n;
  }
  ::closedir(d);
  return found;
}

}  // namespace

std::string resolveExisting(std::string_view path) {
  std::string p = toSlashes(path);
  // Example: "Data\In.txt" is missing while "data/in.txt" exists. The folder "Data" is resolved to
  // "data" by recursion, then its listing gives "in.txt".
  if (p.empty() || exists(p)) return p;
  std::size_t slash = p.rfind('/');
  std::string dir = slash == std::string::npos ? std::string() : p.substr(0, slash);
  std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
  // A path ending in '/' has no name to match and is returned as it is.
  if (name.empty()) return p;
  std::string rdir = dir;
  if (!dir.empty() && !exists(dir)) {
    rdir = resolveExisting(dir);
    if (!exists(rdir)) return p;
  }
  // With no slash the current folder is searched; a leading slash alone ("/x") leaves rdir empty,
  // so the root is searched.
  std::string m = matchIn(slash == std::string::npos ? std::string() : (rdir.empty() ? "/" : rdir), name);
  // With no match the name keeps its case, but the folder part stays resolved, so a new file lands
  // in the existing folder.
  if (m.empty()) return slash == std::string::npos ? p : (rdir + "/" + name);
  return slash == std::string::npos ? m : (rdir + "/" + m);
}

bool pathExists(std::string_view path) { return exists(resolveExisting(path)); }

bool canWrite(std::string_view path) {
  const std::string p = resolveExisting(path);
  if (exists(p)) return access(p.c_str(), W_OK) == 0;
  const std::string dir = fs::path(p).parent_path().string();
  // A missing file can be created when its folder is writable and searchable.
  return access(dir.empty() ? "." : dir.c_str(), W_OK | X_OK) == 0;
}

std::string mapDevice(std::string_view path) {
  std::string_view t = trimRight(path);
  // Trailing blanks, as in a padded name field, are dropped before the comparison.
  if (sameBlind(t, "NUL") || sameBlind(t, "NUL:")) return "/dev/null";
  return std::string(t);
}

std::string programPath() {
  std::error_code ec;
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : p.string();
}

std::string programFolder() {
  std::string p = programPath();
  std::size_t s = p.rfind('/');
  // The folder keeps its trailing slash, e.g. "/usr/local/bin/", and is empty when /proc/self/exe
  // cannot be read.
  return s == std::string::npos ? std::string() : p.substr(0, s + 1);
}

std::string envVar(std::string_view name) {
  const char* v = std::getenv(std::string(name).c_str());
  return v ? std::string(v) : std::string();
}

std::string programDataFolder() {
  std::string v = envVar("PROGRAMDATA");
  if (lenTrim(v) > 0) return toSlashes(trimRight(v));
  fs::path bin = fs::path(programFolder()).parent_path();
  // Falls back to the share folder beside the program's bin folder: /usr/local/bin/prog gives
  // /usr/local/share.
  return (bin.parent_path() / "share").string();
}

std::string appDataFolder() {
  std::string v = envVar("APPDATA");
  if (lenTrim(v) > 0) return toSlashes(trimRight(v));
  v = envVar("XDG_CONFIG_HOME");
  if (lenTrim(v) > 0) return std::string(trimRight(v));
  v = envVar("HOME");
  return (v.empty() ? std::string(".") : v) + "/.config";
}

std::string currentFolder() {
  std::error_code ec;
  fs::path p = fs::current_path(ec);
  return ec ? std::string(".") : p.string();
}

std::string folderOf(std::string_view path) {
  // An absolute path replaces the current folder in the join. A relative one is taken from it:
  // "a/../b.txt" in /home/u gives /home/u.
  const fs::path p = fs::path(currentFolder()) / fs::path(toSlashes(trimRight(path)));
  return p.lexically_normal().parent_path().string();
}

std::string causeIn(int error, std::string_view path) {
  // A FIFO or device refused in place of the file (openfile.h) is told by what stands there.
  std::string why = error == EINVAL ? notAFile(resolveExisting(path)) : std::string();
  if (why.empty()) why = std::strerror(error);
  return why + ", in the folder " + folderOf(path);
}

}  // namespace rt
