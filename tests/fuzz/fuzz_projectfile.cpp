// The project control file "VK6X0000.PCF", read with its checks.
#include "common/projectctl.h"
#include "fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::begin();
  fuzzing::writeFile("VK6X0000.PCF", data, size);
  common::VKRPROJN();
  fuzzing::end();
  return 0;
}
