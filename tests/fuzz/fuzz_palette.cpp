// The palette "SCREEN.PAL": parsed from memory, and read from the settings folder with its
// message shown in the modal error box (answered by playback).
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "common/palette.h"
#include "fuzzing.h"
#include "kit/resources.h"

namespace {

// The error box is a dialog of the shared resources: with it the message goes through the modal
// dialog, not the kit's plain message box.
bool loadBoxes() {
  std::ifstream in(std::string(VT_SOURCE_DIR) + "/resources/common/boxes.txt", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return kit::addResources(ss.str(), "boxes.txt");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool boxes = loadBoxes();
  (void)boxes;
  fuzzing::begin();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  common::PenTable table;
  common::SetPenDefaults(table);
  std::vector<std::string> problems;
  common::ParseScreenPal(text, "SCREEN.PAL", table, problems);

  ::mkdir("programdata", 0777);
  ::mkdir("programdata/VANTEROS", 0777);
  ::mkdir("programdata/VANTEROS/General", 0777);
  fuzzing::writeFile("programdata/VANTEROS/General/SCREEN.PAL", data, size);
  kit::record::setRootHidden(false);
  kit::record::playback("push 10520 1\n");
  try {
    common::ReadScreenPal();
  } catch (const kit::record::PlaybackEnded&) {
  }
  fuzzing::end();
  return 0;
}
