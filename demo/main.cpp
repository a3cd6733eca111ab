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
#include <fcntl.h>
#include <sys/mman.h>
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
#include "runtime/fileops.h"
#include "runtime/units.h"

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

// Standard error held in memory while the demo's routines run: a disk that fills up makes each
// routine that writes report it in a box, which goes there (and to the kit's log). A run that
// fails says so once instead; one that works passes on whatever was written there.
class HeldStderr {
 public:
  HeldStderr() : mem_(::memfd_create("vt-demo-stderr", MFD_CLOEXEC)) {
    std::fflush(stderr);
    if (mem_ >= 0) saved_ = ::dup(2);
    if (saved_ >= 0 && ::dup2(mem_, 2) < 0) {
      ::close(saved_);
      saved_ = -1;
    }
  }
  ~HeldStderr() { release(true); }
  HeldStderr(const HeldStderr&) = delete;
  HeldStderr& operator=(const HeldStderr&) = delete;
  // Standard error back; what was held is written to it when `pass`.
  void release(bool pass) {
    std::fflush(stderr);
    if (saved_ >= 0) {
      ::dup2(saved_, 2);
      ::close(saved_);
      saved_ = -1;
      char buf[8192];
      for (off_t at = 0; pass;) {
        const ssize_t n = ::pread(mem_, buf, sizeof buf, at);
        if (n <= 0) break;
        if (::write(2, buf, std::size_t(n)) != n) break;
        at += n;
      }
    }
    if (mem_ >= 0) ::close(mem_);
    mem_ = -1;
  }

 private:
  int mem_ = -1, saved_ = -1;
};

// The files of the work folder synced to the disk, each and the folder, so that a write the
// system failed only later is seen before anything is moved; a failure is kept as the writers'.
void syncWork(const std::string& work) {
  std::error_code ec;
  for (fs::directory_iterator it(work, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string path = it->path().string();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    if (const int e = rt::syncFile(fd, path)) rt::noteWriteFailure(path, e);
    ::close(fd);
  }
  if (const int e = rt::syncFolderOf(work + "/.")) rt::noteWriteFailure(work, e);
}

// The one message of a run that could not write the demo: the file that failed, by the name it
// takes in the folder, with the system's reason and what to do; else the first box a routine
// showed (and how many more there were).
int refuseFailedWrite(const char* folder, const std::string& work) {
  const rt::WriteFailure& f = rt::firstWriteFailure();
  if (f.error != 0) {
    std::string file = f.path.substr(f.path.rfind('/') + 1);
    if (file.empty() || f.path == work) file = "its files";
    const char* todo = f.error == ENOSPC ? "Free some space on its disk (the demo takes about 2 MB), or lay the demo "
                                           "out in a folder on another disk, and run vt-demo again."
                       : f.error == EDQUOT ? "Free some space in your disk quota (the demo takes about 2 MB) and run "
                                             "vt-demo again."
                       : f.error == EFBIG  ? "A file size limit (ulimit -f) stops its files: raise it and run vt-demo "
                                             "again."
                                           : "Mend the cause and run vt-demo again.";
    std::fprintf(stderr, "vt-demo: could not write %s in the folder %s: %s; nothing was written. %s\n", file.c_str(),
                 folder, std::strerror(f.error), todo);
    return 1;
  }
  std::vector<std::string> boxes;
  for (const auto& line : kit::record::log())
    if (line.rfind("box ", 0) == 0) boxes.push_back(line.substr(4));
  std::string first = boxes.empty() ? std::string() : boxes.front();
  if (const auto bar = first.rfind(" | "); bar != std::string::npos) first.erase(bar);  // the answer
  std::fprintf(stderr, "vt-demo: the demo could not be written in %s: %s%s; nothing was written.\n", folder,
               first.c_str(), boxes.size() > 1 ? (" (and " + std::to_string(boxes.size() - 1) + " more)").c_str() : "");
  return 1;
}

}  // namespace

bool demo::closeWritten(std::FILE* f, const std::string& name) {
  bool ok = std::fflush(f) == 0 && !std::ferror(f);
  int cause = ok ? 0 : errno;
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    cause = errno;
  }
  if (!ok) rt::noteWriteFailure(name, cause);
  return ok;
}

bool demo::closeWritten(std::ofstream& out, const std::string& name) {
  errno = 0;
  out.close();
  if (out) return true;
  rt::noteWriteFailure(name, errno);
  return false;
}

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

  // A command-line program: every box is answered by its default. A run that fails says so once,
  // with the file and the cause (a disk that fills up fails every file after).
  kit::record::setRootHidden(true);
  rt::clearWriteFailure();
  HeldStderr held;
  writeDemo(work);
  syncWork(work);
  const bool failed = anyBox() || rt::firstWriteFailure().error != 0;
  held.release(!failed);
  if (failed) return refuseFailedWrite(arg, work);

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
