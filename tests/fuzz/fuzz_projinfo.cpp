// The project information: "PROJINFO.DAT", or (first byte odd) the older binary "PROJINFO",
// read by the converter with its corrections and data-base checks.
#include "dxfconvert/projectinfo.h"
#include "dxfconvert/ui.h"
#include "fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dxfconvert;
  fuzzing::begin();
  for (const char* f : {"PROJINFO.DAT", "PROJINFO", "PROJINFO.V40"}) std::remove(f);
  const bool old = size > 0 && (data[0] & 1);
  if (size > 0) fuzzing::writeFile(old ? "PROJINFO" : "PROJINFO.DAT", data + 1, size - 1);
  gProjectInfo = ProjectInfo{};
  try {
    ReadProjInfo();
  } catch (const RunEnd&) {
    // an older file that cannot be read ends the run after its message
  }
  fuzzing::end();
  return 0;
}
