// The project information: "PROJINFO.DAT", or (first byte odd) the older binary "PROJINFO",
// read with its corrections and data-base checks.
#include "common/projectinfo.h"
#include "fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace common;
  fuzzing::begin();
  for (const char* f : {"PROJINFO.DAT", "PROJINFO", "PROJINFO.V40"}) std::remove(f);
  const bool old = size > 0 && (data[0] & 1);
  if (size > 0) fuzzing::writeFile(old ? "PROJINFO" : "PROJINFO.DAT", data + 1, size - 1);
  gProjectInfo = ProjectInfo{};
  ReadProjInfo();
  fuzzing::end();
  return 0;
}
