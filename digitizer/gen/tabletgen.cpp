// Writes the tablet settings the program ships with into a folder at build time: "SETCOMM.ANS"
// (one set: tablet on, buttons labelled 0..F) and "SETBUTTN.ANS" (one set of puck-button
// commands).
#include <cstdio>
#include <string>
#include <tuple>

#include "digitizer/tabletfiles.h"

namespace {

bool writeBytes(const std::string& path, const std::uint8_t* bytes, std::size_t n) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes, 1, n, f) == n;
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::string folder = std::string(argv[1]) + "/";
  std::uint8_t comm[digitizer::DigitizerCommSet::kRecl] = {};
  digitizer::DigitizerCommSet::defaults().write(comm);
  std::uint8_t buttons[digitizer::ButtonCommandSet::kRecl] = {};
  digitizer::ButtonCommandSet::defaults().write(buttons);
  for (const auto& [name, bytes, n] :
       {std::tuple{digitizer::kSetCommFile, comm, sizeof comm}, std::tuple{digitizer::kSetButtonFile, buttons, sizeof buttons}}) {
    const std::string path = folder + std::string(name);
    if (!writeBytes(path, bytes, n)) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
