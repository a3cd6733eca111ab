// vt-demo FOLDER: lays the demo project out in FOLDER (made when missing). A folder that already
// holds a project file, or any file of the demo's, is refused and left as it is: the demo would
// replace the user's files. What a TILK started in a folder without a project leaves there (the
// control file made with the defaults, an empty tie line database) holds nothing of a project:
// such a folder is taken, and the demo's control file replaces the default one.
//
// The demo is first written into a work folder inside FOLDER; the names found there are the
// files the demo writes. Only when none of them is in FOLDER already (matched case-blind) are
// they moved into it. A folder that cannot be written is thus told before anything is written,
// and a routine that reports a failure (its box goes to standard error: nobody could answer a
// dialog) ends the run with nothing laid out.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/projectctl.h"
#include "demo/demo.h"
#include "kit/record.h"

namespace {

namespace fs = std::filesystem;

const char kUsage[] =
    "usage: vt-demo FOLDER\n"
    "Lays the demo project out in FOLDER, which must be new or hold no project file yet\n"
    "(map catalogue, project control file, trace pairs, answer files, plot and scale files,\n"
    "data files) and none of the files the demo writes. What a TILK started there without a\n"
    "project left (the control file made with the defaults) is no project file: it is replaced.\n";

std::string upper(std::string_view s) {
  std::string u(s);
  for (auto& c : u)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return u;
}

// Whether a file name (any case) is one of a project's files: catalogue .NMS, control files
// .PCF, trace pairs .TRn/.TUn, answer files .ANS, plot and scale files, data files .DAT.
bool isProjectFile(const std::string& name) {
  const std::string u = upper(name);
  const auto dot = u.rfind('.');
  if (dot == std::string::npos) return false;
  const std::string ext = u.substr(dot + 1);
  if (ext == "NMS" || ext == "PCF" || ext == "ANS" || ext == "PLT" || ext == "SCL" || ext == "DAT")
    return true;
  return ext.size() == 3 && (ext[0] == 'T') && (ext[1] == 'R' || ext[1] == 'U') && ext[2] >= '0' &&
         ext[2] <= '9';
}

// The names in a folder (every kind of entry), each under its upper-case form.
std::map<std::string, std::string> entries(const fs::path& folder) {
  std::map<std::string, std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    names.emplace(upper(name), name);
  }
  return names;
}

std::string fileBytes(const fs::path& path) {
  std::string bytes;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[8192];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
    std::fclose(f);
  }
  return bytes;
}

// The project control file that TILK makes with the defaults, byte for byte.
std::string defaultControlFile() {
  std::string path = (fs::temp_directory_path() / "vt-demo-pcf.XXXXXX").string();
  const int fd = ::mkstemp(path.data());
  if (fd < 0) return "";
  ::close(fd);
  const bool written = common::WriteProjectFile(path, common::DefaultProjectParams()) == 0;
  std::string bytes = written ? fileBytes(path) : "";
  std::error_code ec;
  fs::remove(path, ec);
  return bytes;
}

// Whether the entry is one that a TILK started in a folder without a project leaves there: the
// default control file, or an empty tie line database (tie mode).
bool leftByTilk(const fs::path& folder, const std::string& name) {
  const std::string u = upper(name);
  std::error_code ec;
  const fs::path path = folder / name;
  if (!fs::is_regular_file(path, ec)) return false;
  if (u == "JQTIELINE.DAT") return fs::file_size(path, ec) == 0 && !ec;
  if (u != upper(common::kProjectFile)) return false;
  static const std::string kDefault = defaultControlFile();
  return !kDefault.empty() && fileBytes(path) == kDefault;
}

// The first project file in the folder, or "" when it holds none (or is not there).
std::string firstProjectFile(const fs::path& folder) {
  for (const auto& [key, name] : entries(folder))
    if (isProjectFile(name) && !leftByTilk(folder, name)) return name;
  return "";
}

void writeDemo(const std::string& folder) {
  demo::writeProject(folder);
  demo::writePlots(folder);
  demo::writeConverterAnswers(folder);
  demo::writeDisplays(folder);
  demo::writePitDesignTest(folder);
  demo::writeBackgroundPlot(folder);
  demo::writePhases(folder);
  demo::writeSwitchbackRoad(folder);
  demo::writeDumpDesignTest(folder);
  demo::writeDxfMap(folder);
  demo::writeReserveSetups(folder);
  demo::writeReserveContours(folder);
}

// Whether a routine of the demo showed a box (a failure it reported).
bool anyBox() {
  for (const auto& line : kit::record::log())
    if (line.rfind("box ", 0) == 0) return true;
  return false;
}

int refuse(const std::string& why) {
  std::fprintf(stderr, "vt-demo: %s; nothing was written.\n", why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc != 2 || argv[1][0] == '-' || argv[1][0] == '\0') {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const char* arg = argv[1];
  const fs::path folder(arg);
  std::error_code ec;
  if (fs::exists(folder, ec) && !fs::is_directory(folder, ec)) {
    std::fprintf(stderr, "vt-demo: %s is not a folder; nothing was written\n", arg);
    return 1;
  }
  if (const std::string found = firstProjectFile(folder); !found.empty()) {
    std::fprintf(stderr,
                 "vt-demo: %s already holds a project (%s); nothing was written. Lay the demo out "
                 "in a new or empty folder.\n",
                 arg, found.c_str());
    return 1;
  }
  fs::create_directories(folder, ec);
  if (ec) {
    std::fprintf(stderr, "vt-demo: cannot make the folder %s: %s\n", arg, ec.message().c_str());
    return 1;
  }
  std::string work = (folder / ".vt-demo.XXXXXX").string();
  if (!::mkdtemp(work.data()))
    return refuse(std::string("cannot write in the folder ") + arg + ": " + std::strerror(errno));
  struct Cleanup {
    std::string dir;
    ~Cleanup() {
      std::error_code e;
      fs::remove_all(dir, e);
    }
  } cleanup{work};

  // A command-line program: every box goes to standard error and is answered by its default.
  kit::record::setRootHidden(true);
  writeDemo(work);
  if (anyBox()) return refuse(std::string("the demo could not be written in ") + arg + " (see the message above)");

  // The demo's files, each with the name it takes in the folder: its own, or that of the file
  // TILK left which it replaces. The replacements go last, so that a move that fails before
  // them leaves the folder as it was.
  const auto there = entries(folder);
  std::vector<std::pair<std::string, std::string>> moves, replacements;
  for (const auto& [key, name] : entries(work)) {
    const auto it = there.find(key);
    if (it == there.end())
      moves.emplace_back(name, name);
    else if (leftByTilk(folder, it->second))
      replacements.emplace_back(name, it->second);
    else
      return refuse(std::string(arg) + " already holds " + it->second +
                    ", a file the demo writes. Lay the demo out in a new or empty folder");
  }
  moves.insert(moves.end(), replacements.begin(), replacements.end());
  std::vector<fs::path> moved;
  for (const auto& [name, as] : moves) {
    fs::rename(fs::path(work) / name, folder / as, ec);
    if (ec) {
      const std::string why = ec.message();
      for (const auto& m : moved) fs::remove(m, ec);
      return refuse("cannot move " + name + " into the folder " + arg + ": " + why);
    }
    moved.push_back(folder / as);
  }
  return 0;
}
