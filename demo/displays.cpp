// The demo project's displays behind the edited map: the design sets of pit design (title lines
// only; the pit-design data fills them).
#include <filesystem>
#include <fstream>
#include <string>

#include "demo/demo.h"

namespace {

void writeText(const std::filesystem::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
}

// Slope templates 1 and 2, waste dump pair 1 and reserve setup 1 of the current folder.
void writeDesignSets(const std::filesystem::path& dir) {
  writeText(dir / "EXPSLP01.PCF", "Uniform slope template\n");
  writeText(dir / "EXPSLP01.DAT", "Uniform slope template\n");
  writeText(dir / "EXPSLP02.PCF", "Two-zone slope template\n");
  writeText(dir / "EXPSLP02.DAT", "Two-zone slope template\n");
  writeText(dir / "JQTOPO1.PCF", "North waste dump\n");
  writeText(dir / "JQTOPO1.DAT", "North waste dump\n");
  writeText(dir / "JQGRDRP1.DAT", "Reserve setup at a 0.5 cutoff\n");
}

}  // namespace

void demo::writeDisplays(const std::string& folder) {
  const std::filesystem::path dir(folder);
  writeDesignSets(dir);
}
