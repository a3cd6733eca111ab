// vt-demo FOLDER: lays the demo project out in FOLDER (made when missing). A folder that already
// holds a project file is refused and left as it is: the demo would replace the user's maps.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "demo/demo.h"

namespace {

namespace fs = std::filesystem;

const char kUsage[] =
    "usage: vt-demo FOLDER\n"
    "Lays the demo project out in FOLDER, which must be new or hold no project file yet\n"
    "(map catalogue, project control file, trace pairs, answer files, plot and scale files,\n"
    "data files).\n";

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

// The first project file in the folder, or "" when it holds none (or is not there).
std::string firstProjectFile(const fs::path& folder) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (isProjectFile(name)) return name;
  }
  return "";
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
  const fs::path folder(argv[1]);
  std::error_code ec;
  if (fs::exists(folder, ec) && !fs::is_directory(folder, ec)) {
    std::fprintf(stderr, "vt-demo: %s is not a folder; nothing was written\n", argv[1]);
    return 1;
  }
  if (const std::string found = firstProjectFile(folder); !found.empty()) {
    std::fprintf(stderr,
                 "vt-demo: %s already holds a project (%s); nothing was written. Lay the demo out "
                 "in a new or empty folder.\n",
                 argv[1], found.c_str());
    return 1;
  }
  fs::create_directories(folder, ec);
  if (ec) {
    std::fprintf(stderr, "vt-demo: cannot make the folder %s: %s\n", argv[1], ec.message().c_str());
    return 1;
  }
  demo::writeProject(argv[1]);
  demo::writePlots(argv[1]);
  demo::writeConverterAnswers(argv[1]);
  demo::writeDisplays(argv[1]);
  demo::writePitDesignTest(argv[1]);
  demo::writeBackgroundPlot(argv[1]);
  demo::writePhases(argv[1]);
  demo::writeSwitchbackRoad(argv[1]);
  demo::writeDumpDesignTest(argv[1]);
  demo::writeDxfMap(argv[1]);
  demo::writeReserveSetups(argv[1]);
  demo::writeReserveContours(argv[1]);
  return 0;
}
